// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/streaming_join.h"
#include "support/temp_dir.h"
#include "support/word_documents.h"
#include "word/document_content.h"

#include <gtest/gtest.h>

namespace tarvello::join {
namespace {

using testing::TempDir;

TEST(StreamingJoin, ScansForTheMarkerAndCountsUnreadableFilesAsWordFiles)
{
    TempDir dir;
    const std::string plain = dir.Write("plain.htm", "<p>plain</p>");
    auto throughWord = [](const std::vector<std::string>& paths) {
        return JoinedDocumentText(paths).find(word::WordMarker) != std::string::npos;
    };
    // A missing file does not make the join go through Word, while a folder named like a page,
    // which exists but cannot be read as a file, does.
    EXPECT_FALSE(throughWord({plain, dir / "missing.htm"}));
    EXPECT_TRUE(throughWord({plain, dir.Write("word.htm", testing::WordPage("A", "red"))}));
    EXPECT_TRUE(throughWord({dir.MakeDir("folder.htm"), plain}));
}

TEST(StreamingJoin, JoinsThroughWordInOrderAndNamesTheFilesThatFailed)
{
    TempDir dir;
    std::vector<JoinFailure> failures;
    const std::string result = JoinedDocumentText({dir.Write("1.htm", testing::WordPage("Alpha", "red")),
                                                   dir / "missing.htm", dir.Write("3.htm", "<p>Gamma</p>")},
                                                  &failures);
    // The missing file is the only failure; it is named by its path, with a reason that says it
    // was not found.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, dir / "missing.htm");
    EXPECT_NE(failures[0].reason.find("was not found"), std::string::npos);
    EXPECT_LT(result.find("Alpha</p>"), result.find(word::WordPageBreakHtml));
    // The plain file follows the Word page break that comes after the first file.
    EXPECT_LT(result.find(word::WordPageBreakHtml), result.find("<p>Gamma</p>"));
    // Alpha occurs only once, so no file was added twice.
    EXPECT_EQ(result.find("Alpha", result.find("Alpha</p>") + 1), std::string::npos);
}

} // namespace
} // namespace tarvello::join
