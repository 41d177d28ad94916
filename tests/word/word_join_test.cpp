/*
 * Checks how the Word route is chosen and how a join runs through it. TakesWordRoute looks through
 * each listed file for the Word marker. JoinThroughWord drives WordProcedures over an in-process
 * engine to write one job file, returning a failure for each file it could not take.
 */
#include "join/document_engine_factory.h"
#include "join/engine_document.h"
#include "join/in_process_clipboard.h"
#include "join/word_join.h"
#include "join/word_procedures.h"
#include "support/temp_dir.h"
#include "word/word_documents.h"

#include <gtest/gtest.h>

namespace tarvello::join {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(TakesWordRoute, ScansForTheMarkerAndCountsUnreadableFilesAsWordFiles)
{
    TempDir dir;
    const std::string plain = dir.Write("plain.htm", "<p>plain</p>");
    // A missing file does not count as a Word file, but a folder that cannot be read as a file
    // does.
    EXPECT_FALSE(TakesWordRoute({plain, dir / "missing.htm"}));
    EXPECT_TRUE(TakesWordRoute({plain, dir.Write("word.htm", testing::WordPage("A", "red"))}));
    EXPECT_TRUE(TakesWordRoute({dir.MakeDir("folder.htm"), plain}));
}

TEST(JoinThroughWord, JoinsInOrderAndNamesTheFilesThatFailed)
{
    TempDir dir;
    InProcessClipboard clipboard;
    DocumentEngineFactory engines(clipboard);
    WordProcedures word(engines, [] {});
    const std::string job = dir / "join.html";
    // The missing middle file gives the only failure. The other two are joined with a page break
    // between them, and Alpha appears only once, so the page title is not carried over.
    const auto failures = JoinThroughWord({dir.Write("1.htm", testing::WordPage("Alpha", "red")), dir / "missing.htm",
                                           dir.Write("3.htm", "<p>Gamma</p>")},
                                          word, job);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, dir / "missing.htm");
    EXPECT_NE(failures[0].reason.find("was not found"), std::string::npos);
    const std::string result = ReadFile(job);
    EXPECT_LT(result.find("Alpha</p>"), result.find(WordPageBreakHtml));
    EXPECT_LT(result.find(WordPageBreakHtml), result.find("<p>Gamma</p>"));
    EXPECT_EQ(result.find("Alpha", result.find("Alpha</p>") + 1), std::string::npos);
}

} // namespace
} // namespace tarvello::join
