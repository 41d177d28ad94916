// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/recording_word.h"
#include "join/word_job.h"
#include "join/word_procedures.h"
#include "support/word_documents.h"

#include <gtest/gtest.h>

namespace tarvello::join {
namespace {

using testing::RecordingWordFactory;
using testing::WordJob;
using Calls = std::vector<std::string>;

// Takes a by value and appends b to that copy, so the operands stay unchanged and expected logs
// can be chained with +.
Calls operator+(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Calls Paste = {"busy", "PasteAndFormat(0)", "busy"};

// The log of copying one file: the clipboard is cleared before an instance is created, and each
// instance is quit at the end.
Calls Copy(const std::string& path)
{
    return {"busy",
            "Clipboard.Clear",
            "Create",
            "busy",
            "DisplayAlerts(false)",
            "Documents.Open(" + path + ")",
            "Range",
            "busy",
            "Copy",
            "busy",
            "Close",
            "Quit",
            "busy"};
}

// The default paste can be replaced, so the fallback test can give the sequence in which Paste
// follows the failed PasteAndFormat.
Calls Start(const std::string& job, const Calls& paste = Paste)
{
    return Calls{"Create", "DisplayAlerts(false)", "Documents.Add", "EndKey(6,0)", "busy"} + paste +
           Calls{"InsertBreak(7)", "busy", "SaveAs(" + job + ",8)", "Quit"};
}

Calls Middle(const std::string& job)
{
    return Calls{"Create", "busy", "DisplayAlerts(false)", "Documents.Open(" + job + ")", "EndKey(6,0)"} + Paste +
           Calls{"busy", "busy", "SaveAs(" + job + ",8)", "Quit"};
}

// Unlike Middle, the last append inserts a break after pasting, then goes to the end and deletes
// one character before saving.
Calls Last(const std::string& job)
{
    return Calls{"Create", "busy", "DisplayAlerts(false)", "Documents.Open(" + job + ")", "EndKey(6,0)"} + Paste +
           Calls{"busy", "InsertBreak(7)", "EndKey(6)", "TypeBackspace", "busy", "SaveAs(" + job + ",8)", "Quit"};
}

class WordProceduresTest : public ::testing::Test {
protected:
    // The job file the job saved to: "join.html" in a folder of the job's own inside the temporary folder.
    std::string JobFile() const
    {
        for (const std::string& call : word.log) {
            if (call.starts_with("SaveAs(")) {
                // 7 is the length of "SaveAs(": "SaveAs(/t/tarvello-job-x/join.html,8)" gives
                // "/t/tarvello-job-x/join.html".
                std::string path = call.substr(7, call.find(",8)") - 7);
                EXPECT_TRUE(path.starts_with(job.temp / "tarvello-job-")) << path;
                EXPECT_TRUE(path.ends_with("/join.html")) << path;
                return path;
            }
        }
        // An empty path when nothing was saved, which makes the expected log differ.
        return {};
    }

    // n listed files; only the first carries the Word marker, the others go through Word all the same.
    std::vector<std::string> Files(int n)
    {
        std::vector<std::string> paths;
        for (int k = 1; k <= n; ++k) {
            const std::string name = "f" + std::to_string(k) + ".htm";
            paths.push_back(job.files.Write(name, k == 1 ? testing::WordPage("One", "red") : "<p>plain</p>"));
        }
        return paths;
    }

    RecordingWordFactory word;
    // The busy callback writes into the same log as the Word calls, which is why "busy" is spread
    // through every expected sequence.
    WordProcedures procedures{word, [this] { word.Busy(); }};
    WordJob job;
};

TEST_F(WordProceduresTest, OneFileIsCopiedAndStartsTheJob)
{
    const auto files = Files(1);
    job.Run(files, procedures);
    EXPECT_EQ(word.log, Copy(files[0]) + Start(JobFile()));
    EXPECT_TRUE(job.reporter.reports.empty());
    EXPECT_EQ(word.liveInstances, 0);
}

TEST_F(WordProceduresTest, TwoFilesStartThenAppendTheLast)
{
    const auto files = Files(2);
    job.Run(files, procedures);
    EXPECT_EQ(word.log, Copy(files[0]) + Start(JobFile()) + Copy(files[1]) + Last(JobFile()));
}

TEST_F(WordProceduresTest, FourFilesAppendTwoMiddlesBeforeTheLast)
{
    const auto files = Files(4);
    job.Run(files, procedures);
    const std::string jobFile = JobFile();
    EXPECT_EQ(word.log, Copy(files[0]) + Start(jobFile) + Copy(files[1]) + Middle(jobFile) + Copy(files[2]) +
                            Middle(jobFile) + Copy(files[3]) + Last(jobFile));
    EXPECT_TRUE(job.reporter.reports.empty());
    EXPECT_EQ(word.liveInstances, 0);
    EXPECT_EQ(word.openDocuments, 0);
}

TEST_F(WordProceduresTest, AFailingDefaultPasteFallsBackToAPlainPasteWithoutAReport)
{
    // Only the formatted paste fails; the plain Paste taken in its place finishes the start, and
    // nothing is reported.
    word.failing = {"PasteAndFormat(0)"};
    const auto files = Files(1);
    job.Run(files, procedures);
    EXPECT_EQ(word.log, Copy(files[0]) + Start(JobFile(), {"busy", "PasteAndFormat(0)", "busy", "Paste"}));
    EXPECT_TRUE(job.reporter.reports.empty());
}

TEST_F(WordProceduresTest, AFailingPlainPasteReachesTheCaller)
{
    word.failing = {"PasteAndFormat(0)", "Paste"};
    // Called directly, without a job, so the error is seen by the caller.
    EXPECT_THROW(procedures.WordStartJoin("/job.html"), std::runtime_error);
}

TEST_F(WordProceduresTest, AProcedureThatFailsHalfWayLeavesNoInstanceAndNoDocumentBehind)
{
    // The copy fails at Copy, yet the instance is still quit and nothing is left open.
    word.failing = {"Copy", "SaveAs(/job.html,8)"};
    EXPECT_THROW(procedures.WordCopyFile("/a.htm"), std::runtime_error);
    EXPECT_EQ(word.liveInstances, 0);
    EXPECT_EQ(word.openDocuments, 0);
    EXPECT_EQ(word.log.back(), "Quit");

    // Cleared so that the next check sees only the middle append's calls, which stop at the
    // failing SaveAs and still end with Quit.
    word.log.clear();
    EXPECT_THROW(procedures.WordAppendMiddle("/job.html"), std::runtime_error);
    EXPECT_EQ(word.liveInstances, 0);
    EXPECT_EQ(word.openDocuments, 0);
    const Calls failedMiddle =
        Calls{"Create", "busy", "DisplayAlerts(false)", "Documents.Open(/job.html)", "EndKey(6,0)"} + Paste +
        Calls{"busy", "busy", "SaveAs(/job.html,8)", "Quit"};
    EXPECT_EQ(word.log, failedMiddle);
}

TEST_F(WordProceduresTest, WithoutAWordProcessorEveryCopyIsReportedAndNoPreviewIsShown)
{
    word.unavailable = true;
    job.Run(Files(3), procedures);
    // Nothing was copied, so nothing starts the job and there is nothing to append to.
    EXPECT_EQ(job.reporter.Steps(), (std::vector<int>{134, 134, 134}));
    EXPECT_EQ(job.windows.previewShown, 0);
    EXPECT_EQ(job.windows.mainHidden, 0);
    EXPECT_EQ(job.pointer.pointer, platform::MousePointer::Default);
    EXPECT_EQ(job.windows.progress.back(), 0);
}

TEST_F(WordProceduresTest, EveryCopyEmptiesTheClipboardBeforeItStartsAnInstance)
{
    // Creating an instance fails here, yet the clipboard has already been emptied, and the log
    // stops at Create.
    word.clipboardHtml = "<p>left over</p>";
    word.unavailable = true;
    EXPECT_THROW(procedures.WordCopyFile("/a.htm"), std::runtime_error);
    EXPECT_EQ(word.clipboardHtml, "");
    EXPECT_EQ(word.log, Calls({"busy", "Clipboard.Clear", "Create"}));
}

} // namespace
} // namespace tarvello::join
