// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/shared_procedures.h"
#include "join/word_job.h"
#include "join/word_procedures.h"
#include "join/word_route.h"
#include "support/word_documents.h"
#include "word/document_content.h"
#include "word/document_engine_factory.h"
#include "word/in_process_clipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvello::join {
namespace {

using testing::WordJob;
using testing::WordPage;

// Counts matches that do not overlap: each search resumes after the end of the last match, so
// Count("aaaa", "aa") is 2, not 3.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Where part first stands in text; fails the test when it is absent.
size_t Where(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    // EXPECT rather than ASSERT, so the test goes on; a missing part then yields npos, which is
    // larger than any position found, and the ordering checks that use it fail as well.
    EXPECT_NE(at, std::string::npos) << part;
    return at;
}

// Whole jobs through "Start Joining" with the document engine and an in-process clipboard.
class WordJobTest : public ::testing::Test {
protected:
    // The text the job handed to SetText2 on the fake windows; the checks below read it as the
    // saved job file.
    std::string Result() const { return job.windows.text2; }

    // Members are built in declaration order: the clipboard before the factory that takes it, and
    // the factory before the procedures that use it; reordering these lines would hand on objects
    // not yet built.
    word::InProcessClipboard clipboard;
    word::DocumentEngineFactory engines{clipboard};
    // The second argument is the callback that the recording tests log as "busy"; here it does
    // nothing.
    WordProcedures procedures{engines, [] {}};
    WordJob job;
};

TEST_F(WordJobTest, ThreeFilesGiveTheFirstABreakAndTheOthersDirectlyAfterIt)
{
    job.Run({job.files.Write("1.htm", WordPage("Alpha", "red")), job.files.Write("2.htm", WordPage("Bravo", "green")),
             job.files.Write("3.htm", WordPage("Charlie", "blue"))},
            procedures);
    // The message reads reports[0] only when the assertion fails, that is, when there is at least
    // one report.
    ASSERT_TRUE(job.reporter.reports.empty()) << job.reporter.reports[0].description;
    ASSERT_EQ(job.windows.previewShown, 1);
    const std::string result = Result();
    // Three files but one Word page break: only the first file is followed by one, and the others
    // are appended directly after it.
    EXPECT_EQ(Count(result, word::WordPageBreakHtml), 1u);
    // Browsers break the page there too, by the engine's own sheet, kept once however often the file is saved.
    EXPECT_EQ(Count(result, word::PageBreakStyleSheet), 1u);
    // Positions of the first matches; the chain Alpha < break < Bravo < Charlie checks both the
    // list order and where the single break sits.
    const size_t alpha = Where(result, "<p class=\"MsoNormal\">Alpha</p>");
    const size_t pageBreak = Where(result, word::WordPageBreakHtml);
    const size_t bravo = Where(result, "<p class=\"MsoNormal\">Bravo</p>");
    const size_t charlie = Where(result, "<p class=\"MsoNormal\">Charlie</p>");
    EXPECT_LT(alpha, pageBreak);
    EXPECT_LT(pageBreak, bravo);
    EXPECT_LT(bravo, charlie);
    // Each file keeps its own section div, so three files give three.
    EXPECT_EQ(Count(result, "<div class=\"WordSection1\">"), 3u);
    // Word's own markup survives: the empty paragraphs' <o:p> and the list blocks.
    EXPECT_EQ(Count(result, "<o:p></o:p>"), 3u);
    EXPECT_EQ(Count(result, "<!--[if !supportLists]-->"), 3u);
    // The saved job file is Word HTML itself, in UTF-8, with the first document's body attributes.
    EXPECT_NE(result.find(word::WordMarker), std::string::npos);
    EXPECT_NE(result.find("<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">"), std::string::npos);
    EXPECT_NE(result.find("<body lang=\"EN-US\" style=\"tab-interval:.5in\">"), std::string::npos);
    // Whatever the job created under TEMP has to be gone once it ends.
    EXPECT_TRUE(job.TemporaryFolderEmpty());
}

TEST_F(WordJobTest, AOneFileJobEndsWithItsPageBreak)
{
    // With one file the break is still written, after its only paragraph, and no paragraph starts
    // after the break.
    job.Run({job.files.Write("1.htm", WordPage("Alpha", "red"))}, procedures);
    const std::string result = Result();
    const size_t pageBreak = Where(result, word::WordPageBreakHtml);
    EXPECT_LT(Where(result, "Alpha</p>"), pageBreak);
    EXPECT_EQ(result.find("<p", pageBreak), std::string::npos);
}

TEST_F(WordJobTest, TheStyleSheetsOfEveryDocumentAreMergedOnceEach)
{
    const std::string red = job.files.Write("red.htm", WordPage("Alpha", "red"));
    const std::string blue = job.files.Write("blue.htm", WordPage("Bravo", "blue"));
    // Four files from two distinct pages, so each style sheet is met twice but merged once, while
    // each body is appended both times.
    job.Run({red, blue, red, blue}, procedures);
    const std::string result = Result();
    EXPECT_EQ(Count(result, "color:red;}"), 1u);
    EXPECT_EQ(Count(result, "color:blue;}"), 1u);
    // The merged rules follow the order in which their files first appear, and they all stand
    // inside the head.
    EXPECT_LT(Where(result, "color:red;}"), Where(result, "color:blue;}"));
    EXPECT_LT(Where(result, "color:blue;}"), Where(result, "</head>"));
    EXPECT_EQ(Count(result, "Alpha</p>"), 2u);
    EXPECT_EQ(Count(result, "Bravo</p>"), 2u);
}

TEST_F(WordJobTest, AfterAJobTheClipboardHoldsTheLastFile)
{
    // The second file is plain HTML, so the clipboard can be compared with its exact markup and
    // with its text, where the bold tags are dropped.
    job.Run({job.files.Write("1.htm", WordPage("Alpha", "red")), job.files.Write("2.htm", "<p>Plain <b>Bravo</b></p>")},
            procedures);
    EXPECT_NE(clipboard.Html().find("<p>Plain <b>Bravo</b></p>"), std::string::npos);
    EXPECT_EQ(clipboard.Html().find("Alpha"), std::string::npos);
    EXPECT_EQ(clipboard.Text(), "Plain Bravo");
}

TEST_F(WordJobTest, AFailedCopyAddsNothing)
{
    // The middle file does not exist, so its copy fails and is reported, and the join goes on with
    // the two remaining files.
    job.Run({job.files.Write("1.htm", WordPage("Alpha", "red")), job.files / "missing.htm",
             job.files.Write("3.htm", WordPage("Charlie", "blue"))},
            procedures);
    ASSERT_EQ(job.reporter.Steps(), std::vector<int>{134});
    const std::string result = Result();
    EXPECT_EQ(Count(result, "Alpha</p>"), 1u);
    EXPECT_EQ(Count(result, "Charlie</p>"), 1u);
    // The failed file adds no content and no break of its own: Alpha's break is the only one.
    EXPECT_EQ(Count(result, word::WordPageBreakHtml), 1u);
}

TEST_F(WordJobTest, WhenTheFirstFileCannotBeCopiedTheNextOneStartsTheJob)
{
    // The missing file is first, so Bravo has to take the role of the first document, bringing its
    // body attributes and the one break.
    job.Run({job.files / "missing.htm", job.files.Write("2.htm", WordPage("Bravo", "green")),
             job.files.Write("3.htm", WordPage("Charlie", "blue"))},
            procedures);
    EXPECT_EQ(job.reporter.Steps(), std::vector<int>{134});
    const std::string result = Result();
    // No empty first document: the body starts with Bravo's content and has its attributes, and the one
    // page break follows Bravo.
    EXPECT_NE(result.find("<body lang=\"EN-US\" style=\"tab-interval:.5in\">"), std::string::npos);
    EXPECT_EQ(Count(result, word::WordPageBreakHtml), 1u);
    EXPECT_LT(Where(result, "<body"), Where(result, "Bravo</p>"));
    EXPECT_LT(Where(result, "Bravo</p>"), Where(result, word::WordPageBreakHtml));
    EXPECT_LT(Where(result, word::WordPageBreakHtml), Where(result, "Charlie</p>"));
}

// A Word route that runs another program's whole job, in a second process with the same temporary folder,
// right after this job's first file was saved.
class InterleavedWord final : public WordRoute {
public:
    // Forwards every call to route unchanged; only WordStartJoin adds the second process after
    // forwarding.
    InterleavedWord(WordRoute& route, std::function<void()> other)
        : route_(route)
        , other_(std::move(other))
    {}
    void WordCopyFile(const std::string& path) override { route_.WordCopyFile(path); }
    void WordStartJoin(const std::string& job) override
    {
        route_.WordStartJoin(job);
        const pid_t child = ::fork();
        // The child runs the other job and leaves with _exit, so it never returns into this job's
        // code or the test runner, and at-exit handlers do not run in it.
        if (child == 0) {
            other_();
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
    }
    void WordAppendMiddle(const std::string& job) override { route_.WordAppendMiddle(job); }
    void WordAppendMiddleAndBreak(const std::string& job) override { route_.WordAppendMiddleAndBreak(job); }
    void WordAppendLast(const std::string& job) override { route_.WordAppendLast(job); }

private:
    WordRoute& route_;
    std::function<void()> other_;
};

TEST_F(WordJobTest, TwoProgramsSharingTheTemporaryFolderKeepTheirJobsApart)
{
    // Another user planted a link named "join.html" to a file of ours in the shared temporary folder.
    const std::string victim = job.files.Write("victim.txt", "keep");
    // A symbolic link stands at the fixed name join.html in the shared folder; the end of the test
    // checks that its target still reads "keep" and that the link itself is still there.
    std::filesystem::create_symlink(victim, job.temp / "join.html");
    const std::string otherResult = job.files / "other-result.htm";
    const std::vector<std::string> others = {job.files.Write("x.htm", WordPage("Xray", "grey")),
                                             job.files.Write("y.htm", WordPage("Yankee", "grey"))};
    // The lambda runs in the forked child, where changes to memory do not reach the parent, so its
    // result travels back through the file otherResult.
    InterleavedWord interleaved(procedures, [&] {
        WordJob other;
        // Overrides the TEMP that the other WordJob's constructor set, so both jobs use the same
        // temporary folder.
        other.fakes.environment.variables["TEMP"] = job.temp.Path();
        word::InProcessClipboard otherClipboard;
        word::DocumentEngineFactory otherEngines{otherClipboard};
        WordProcedures otherProcedures{otherEngines, [] {}};
        other.Run(others, otherProcedures);
        WriteTextFile(otherResult, other.windows.text2);
    });
    job.Run({job.files.Write("a.htm", WordPage("Alpha", "red")), job.files.Write("b.htm", WordPage("Bravo", "red")),
             job.files.Write("c.htm", WordPage("Charlie", "red"))},
            interleaved);
    ASSERT_TRUE(job.reporter.reports.empty()) << job.reporter.reports[0].description;
    const std::string result = Result();
    const std::string other = testing::ReadFile(otherResult);
    // Each job's content appears exactly once in its own result and never in the other's.
    for (const char* mine : {"Alpha</p>", "Bravo</p>", "Charlie</p>"}) {
        EXPECT_EQ(Count(result, mine), 1u) << mine;
        EXPECT_EQ(Count(other, mine), 0u) << mine;
    }
    for (const char* theirs : {"Xray</p>", "Yankee</p>"}) {
        EXPECT_EQ(Count(other, theirs), 1u) << theirs;
        EXPECT_EQ(Count(result, theirs), 0u) << theirs;
    }
    EXPECT_EQ(testing::ReadFile(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(job.temp / "join.html"));
}

TEST_F(WordJobTest, AHundredWordFilesOfFiftyKilobytesJoinInOrder)
{
    std::vector<std::string> paths;
    for (int k = 0; k < 100; ++k) {
        // Colours run from #100000 to #100099, so no two style sheets are alike and none is merged
        // away; the bounds below keep each page between 48000 and 56000 bytes.
        const std::string page =
            WordPage("Document" + std::to_string(k) + "End", "#" + std::to_string(100000 + k), 390);
        ASSERT_GT(page.size(), 48000u);
        ASSERT_LT(page.size(), 56000u);
        paths.push_back(job.files.Write(std::to_string(k) + ".htm", page));
    }
    job.Run(paths, procedures);
    EXPECT_TRUE(job.reporter.reports.empty());
    const std::string result = Result();
    EXPECT_LT(Where(result, "Document0End</p>"), Where(result, "Document1End</p>"));
    EXPECT_LT(Where(result, "Document98End</p>"), Where(result, "Document99End</p>"));
    // One page rule per file survives, which shows that all 100 sheets were kept.
    EXPECT_EQ(Count(result, "{page:WordSection1;}"), 100u);
}

} // namespace
} // namespace tarvello::join
