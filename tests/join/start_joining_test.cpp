// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/start_joining.h"
#include "support/main_window_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace tarvello::join {
namespace {

using platform::MousePointer;
using testing::TempDir;

// Records the order of window calls and every progress value, so tests can compare whole
// sequences.
class RecordingWindows : public JoinWindows {
public:
    void SetProgress(int percent) override { progress.push_back(percent); }
    void SetText3(std::string text) override
    {
        calls.push_back("Text3");
        text3 = std::move(text);
    }
    // Returns the stored text, so code that reads Text3 gets what SetText3 stored.
    const std::string& Text3() override { return text3; }
    void SetText2(const std::string& text) override
    {
        calls.push_back("Text2");
        text2 = text;
    }
    void ShowPreviewWindow() override { calls.push_back("Show Form2"); }
    void HideMainWindow() override { calls.push_back("Hide Form1"); }

    std::vector<int> progress;
    std::vector<std::string> calls;
    std::string text3, text2;
};

// Records the Word-route calls and, like the real route, leaves a job file behind.
class RecordingWord : public WordRoute {
public:
    // Logs only the file name, so expectations do not depend on the temporary folder's path.
    void WordCopyFile(const std::string& path) override
    {
        Call("copy " + std::filesystem::path(path).filename().string());
    }
    void WordStartJoin(const std::string& job) override { Save("start", job); }
    void WordAppendMiddle(const std::string& job) override { Save("middle", job); }
    void WordAppendMiddleAndBreak(const std::string& job) override { Save("middle+break", job); }
    void WordAppendLast(const std::string& job) override { Save("last", job); }

    std::vector<std::string> calls;
    std::string jobFile;
    bool fail = false;

private:
    // Logs before throwing, so with fail set the first attempted step is still recorded.
    void Call(const std::string& what)
    {
        calls.push_back(what);
        if (fail) {
            throw std::runtime_error("Word cannot be started.");
        }
    }
    // Appends "[what]" in append mode, so successive steps pile up in the job file. The preview
    // then shows "[start][middle][middle][last]".
    void Save(const std::string& what, const std::string& job)
    {
        Call(what);
        jobFile = job;
        std::FILE* f = std::fopen(job.c_str(), "ab");
        std::fputs(("[" + what + "]").c_str(), f);
        std::fclose(f);
    }
};

// The plain route wraps the joined body content in this head and closing.
constexpr const char* Blank = "<html><head><meta charset=\"utf-8\"></head><body>";
constexpr const char* End = "</body></html>";

class JoinPipelineTest : public ::testing::Test {
protected:
    // TEMP points at temp, so job files land there and tests can check the folder is empty
    // afterwards. Each event-loop turn calls onYield, letting a test act in the middle of a join.
    JoinPipelineTest()
    {
        h.fake.environment.variables["TEMP"] = temp.Path();
        h.fake.eventLoop.onDoEvents = [this] {
            if (onYield) {
                onYield();
            }
        };
    }

    // Runs a join with default options against the harness's list and the two recorders.
    void Join() { StartJoining(h.context, word, windows, {}); }

    // Writes the file and appends its path to the list, in call order.
    std::string Add(const std::string& name, const std::string& content)
    {
        std::string path = files.Write(name, content);
        h.list.Append(path);
        return path;
    }

    TempDir temp;
    TempDir files;
    testing::MainWindowHarness h;
    RecordingWord word;
    RecordingWindows windows;
    std::function<void()> onYield;
};

TEST_F(JoinPipelineTest, EmptyListOnlySaysNoFilesAdded)
{
    Join();
    ASSERT_EQ(h.fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(h.fake.messageBox.shown[0].prompt, "No files added.");
    EXPECT_EQ(h.fake.messageBox.shown[0].title, "");
    EXPECT_EQ(h.fake.messageBox.shown[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(h.fake.messageBox.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_TRUE(h.pointer.history.empty());
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(windows.progress.empty());
    // Nothing is written to the temporary folder when the list is empty.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST_F(JoinPipelineTest, OneFileGivesItsBodyContentWithoutItsHead)
{
    Add("a.htm", "<html><head><title>T</title><style>p{}</style><script>x()</script></head>"
                 "<body class=k><p>Hello <b>world</b></p></body></html>");
    Join();
    // The head, its script and the body's class are dropped, and only the body's contents go
    // between Blank and End.
    EXPECT_EQ(windows.text3, std::string(Blank) + "<p>Hello <b>world</b></p>" + End);
    EXPECT_EQ(windows.text2, windows.text3);
    // The same text goes to both windows, then the preview is shown and the main window hidden, in
    // that order.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"Text3", "Text2", "Show Form2", "Hide Form1"}));
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
    EXPECT_EQ(h.pointer.history.front(), MousePointer::Busy);
    EXPECT_EQ(h.pointer.history.back(), MousePointer::Default);
    EXPECT_TRUE(h.reporter.reports.empty());
    EXPECT_TRUE(word.calls.empty());
}

TEST_F(JoinPipelineTest, FilesFollowEachOtherInListOrderWithProgress)
{
    Add("1.htm", "<p>one</p>");
    Add("2.htm", "<body>two</body>");
    Add("3.htm", "<div>three</div>");
    // The "about:" prefix is removed in either letter case, and the attribute name is written in
    // lower case.
    Add("4.htm", "<img SRC=\"ABOUT:pic.gif\"><img src='about:keep.gif'>");
    Join();
    EXPECT_EQ(windows.text2,
              std::string(Blank) + "<p>one</p>two<div>three</div><img src=\"pic.gif\"><img src=\"keep.gif\">" + End);
    // Four files give 100 × k / 4 for k = 1 to 4, and progress returns to 0 when the job ends.
    EXPECT_EQ(windows.progress, (std::vector<int>{25, 50, 75, 100, 0}));
}

TEST_F(JoinPipelineTest, AVanishedFileIsReportedAndTheOthersAreJoined)
{
    Add("1.htm", "<p>one</p>");
    const std::string gone = Add("2.htm", "<p>two</p>");
    Add("3.htm", "<p>three</p>");
    std::filesystem::remove(gone);
    Join();
    ASSERT_EQ(h.reporter.reports.size(), 1u);
    // The report names the click handler, and its description names the missing file.
    EXPECT_EQ(h.reporter.reports[0].handler, "PushButton2_Click");
    EXPECT_NE(h.reporter.reports[0].description.find("2.htm"), std::string::npos) << h.reporter.reports[0].description;
    EXPECT_EQ(windows.text2, std::string(Blank) + "<p>one</p><p>three</p>" + End);
}

// A Word marker in any file sends the whole list through Word, plain files before it included. The
// first file is started, the last is appended last, and every one between is a middle step.
TEST_F(JoinPipelineTest, AWordFileSendsTheWholeListThroughWordInTheRightOrder)
{
    Add("1.htm", "<p>plain</p>");
    Add("2.htm", "<html><head><META NAME=PROGID CONTENT=WORD.DOCUMENT></head><body>w</body></html>");
    Add("3.htm", "<p>plain</p>");
    Add("4.htm", "<p>plain</p>");
    Join();
    EXPECT_EQ(word.calls, (std::vector<std::string>{"copy 1.htm", "start", "copy 2.htm", "middle", "copy 3.htm",
                                                    "middle", "copy 4.htm", "last"}));
    EXPECT_EQ(std::filesystem::path(word.jobFile).filename(), "join.html");
    // The job file is join.html in a subfolder of TEMP. That subfolder is removed when the job
    // ends.
    EXPECT_EQ(std::filesystem::path(word.jobFile).parent_path().parent_path(), temp.Path());
    EXPECT_EQ(windows.text2, "[start][middle][middle][last]");
    EXPECT_EQ(windows.progress, (std::vector<int>{25, 50, 75, 100, 0}));
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

// One file gives only the start step. Two files give start then last, with no middle step.
TEST_F(JoinPipelineTest, OneAndTwoWordFilesUseStartThenLast)
{
    const std::string marker = "<meta name=ProgId content=Word.Document>";
    Add("1.htm", marker);
    Join();
    EXPECT_EQ(word.calls, (std::vector<std::string>{"copy 1.htm", "start"}));
    word.calls.clear();
    Add("2.htm", "x");
    Join();
    EXPECT_EQ(word.calls, (std::vector<std::string>{"copy 1.htm", "start", "copy 2.htm", "last"}));
}

// Every Word step throws, so two reports are made, each at step 134. No preview is shown, the
// pointer returns to default and progress ends at 0.
TEST_F(JoinPipelineTest, WithoutWordEveryStepIsReportedAndNoPreviewAppears)
{
    Add("1.htm", "<meta name=ProgId content=Word.Document>");
    Add("2.htm", "<p>x</p>");
    word.fail = true;
    Join();
    EXPECT_EQ(h.reporter.Steps(), (std::vector<int>{134, 134}));
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(h.pointer.history.back(), MousePointer::Default);
    EXPECT_EQ(windows.progress.back(), 0);
}

// A directory cannot be read while scanning for the marker. It is reported at step 116, and the
// list then goes the Word route.
TEST_F(JoinPipelineTest, AnUnreadableFileDuringTheScanTakesTheWordRoute)
{
    Add("1.htm", "<p>x</p>");
    h.list.Append(files.MakeDir("folder.htm"));
    Join();
    ASSERT_FALSE(h.reporter.reports.empty());
    EXPECT_EQ(h.reporter.reports[0].step, 116);
    EXPECT_EQ(word.calls.front(), "copy 1.htm");
}

// The scan stops at the first Word file, so the directory after it is never read and nothing is
// reported.
TEST_F(JoinPipelineTest, TheScanStopsAtTheFirstWordFileWhateverFilesAfterItHold)
{
    // Files are read ahead of the scan: one after the first Word file that cannot be read is never reported.
    for (int i = 1; i <= 40; ++i) {
        Add(std::to_string(i) + ".htm", "<p>x</p>");
    }
    Add("word.htm", "<meta name=ProgId content=Word.Document>");
    h.list.Append(files.MakeDir("folder.htm"));
    Join();
    EXPECT_TRUE(h.reporter.reports.empty());
    EXPECT_EQ(word.calls.front(), "copy 1.htm");
}

// Without TEMP, TMPDIR is used with a per-user subfolder named tarvello- followed by the user id.
TEST_F(JoinPipelineTest, WithoutTempTheJobUsesAPrivateFolder)
{
    h.fake.environment.variables.erase("TEMP");
    h.fake.environment.variables["TMPDIR"] = temp.Path();
    Add("1.htm", "<meta name=ProgId content=Word.Document>");
    Join();
    const std::string privateFolder = temp.Path() + "/tarvello-" + std::to_string(::getuid());
    EXPECT_EQ(std::filesystem::path(word.jobFile).parent_path().parent_path(), privateFolder);
    EXPECT_TRUE(h.reporter.reports.empty());
}

// onYield acts only on the first turn of the first join. Appending to the list throws logic_error,
// and a nested Join changes no window.
TEST_F(JoinPipelineTest, WhileAJobRunsTheListIsLockedAndASecondJobIsRefused)
{
    Add("1.htm", "<p>one</p>");
    Add("2.htm", "<p>two</p>");
    int secondRuns = 0;
    bool appendRefused = false;
    bool fired = false;
    onYield = [&] {
        if (fired) {
            return;
        }
        fired = true;
        try {
            h.list.Append("/late.htm");
        } catch (const std::logic_error&) {
            appendRefused = true;
        }
        const auto before = windows.calls.size();
        Join();
        secondRuns += windows.calls.size() != before ? 1 : 0;
    };
    Join();
    EXPECT_TRUE(appendRefused);
    EXPECT_EQ(secondRuns, 0);
    // Four calls are one job's Text3, Text2, Show and Hide. After the job, the list is unlocked
    // and accepts appends again.
    EXPECT_EQ(windows.calls.size(), 4u);
    EXPECT_FALSE(h.list.Locked());
    h.list.Append("/after.htm");
}

// 2000 files still join in list order, each head dropped and its body kept, with no reports.
TEST_F(JoinPipelineTest, ThousandsOfFilesJoinInOrder)
{
    std::string expected = Blank;
    for (int i = 1; i <= 2000; ++i) {
        const std::string body = "<h2>Chapter " + std::to_string(i) + "</h2><p>Text &amp; more.</p>";
        Add("f" + std::to_string(i) + ".htm", "<html><head><title>t</title></head><body>" + body + "</body></html>");
        expected += body;
    }
    Join();
    EXPECT_EQ(windows.text2, expected + End);
    EXPECT_TRUE(h.reporter.reports.empty());
}

} // namespace
} // namespace tarvello::join
