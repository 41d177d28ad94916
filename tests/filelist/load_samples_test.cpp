// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/load_samples.h"
#include "support/main_window_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::MessageAnswer;

// Each test gets its own temporary folder as the program folder, set in the fake environment
// before the body runs. LoadSamples then looks in its Samples subfolder.
class LoadSamplesTest : public ::testing::Test {
protected:
    LoadSamplesTest() { h.fake.environment.programFolder = program.Path(); }
    testing::TempDir program;
    testing::MainWindowHarness h;
};

// Files directly in Samples are appended in listing order, ~ names included, and subfolders are
// not entered. One Yes/No question follows, and only Yes opens the folder in the shell.
TEST_F(LoadSamplesTest, AppendsEveryFileInListingOrderAndAsksOnce)
{
    program.Write("Samples/b.htm", "b");
    program.Write("Samples/a.htm", "a");
    program.Write("Samples/~x.htm", "x");
    program.Write("Samples/sub/deep.htm", "d");
    h.fake.messageBox.answers = {MessageAnswer::No};
    LoadSamples(h.context);
    const std::string s = program.Path() + "/Samples/";
    EXPECT_EQ(h.list.Entries(), (std::vector<std::string>{s + "a.htm", s + "b.htm", s + "~x.htm"}));
    ASSERT_EQ(h.fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(h.fake.messageBox.shown[0].prompt, OpenSamplesQuestion);
    EXPECT_EQ(h.fake.messageBox.shown[0].title, "");
    EXPECT_EQ(h.fake.messageBox.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_TRUE(h.fake.shell.folders.empty());

    h.fake.messageBox.answers = {MessageAnswer::Yes};
    LoadSamples(h.context); // twice: listed twice
    EXPECT_EQ(h.list.Count(), 6);
    // The folder handed to the shell ends with a separator.
    EXPECT_EQ(h.fake.shell.folders, std::vector<std::string>{s});
    EXPECT_TRUE(h.reporter.reports.empty());
}

// With no Samples folder there is one report and nothing is appended. The question is still asked.
TEST_F(LoadSamplesTest, MissingFolderIsReportedAndTheQuestionStillComes)
{
    LoadSamples(h.context);
    EXPECT_EQ(h.reporter.Steps(), std::vector<int>{100});
    EXPECT_EQ(h.list.Count(), 0);
    EXPECT_EQ(h.fake.messageBox.shown.size(), 1u);
}

} // namespace
} // namespace tarvello
