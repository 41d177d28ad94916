// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/save_results.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarvello {
namespace {

using platform::MessageAnswer;
using testing::ReadFile;

// Save passes a producer that reads `text` when SaveResults calls it, not when Save is called, so
// a test can change `text` between two saves and the second save writes the new value.
class SaveResultsTest : public ::testing::Test {
protected:
    void Save()
    {
        SaveResults(fake.fileDialog, fake.messageBox, reporter, [this] { return text; });
    }

    // Keeps only the prompt of each shown message, in the order shown, so a test can compare the
    // whole sequence of messages at once.
    std::vector<std::string> Prompts() const
    {
        std::vector<std::string> prompts;
        for (const auto& m : fake.messageBox.shown) {
            prompts.push_back(m.prompt);
        }
        return prompts;
    }

    testing::TempDir dir;
    testing::FakePlatform fake;
    testing::RecordingReporter reporter;
    std::string text = "<html><head></head><body>\xCE\xB1</body></html>";
};

TEST_F(SaveResultsTest, CancelWritesNothingAndSaysNothing)
{
    Save();
    // No save result is queued, so ShowSave returns an empty string; the call is still recorded,
    // which is why exactly one entry is expected.
    ASSERT_EQ(fake.fileDialog.saved.size(), 1u);
    EXPECT_EQ(fake.fileDialog.saved[0].title, "Output File");
    EXPECT_EQ(fake.fileDialog.saved[0].filter, "HTML Files (*.htm)|*.htm|");
    EXPECT_TRUE(fake.messageBox.shown.empty());
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(SaveResultsTest, NewFileIsWrittenWithoutAQuestionUnderExactlyItsName)
{
    // The chosen name has no .htm ending; the test expects the file under exactly that name, with
    // no extension added.
    fake.fileDialog.saveResults = {dir / "result"};
    Save();
    EXPECT_EQ(ReadFile(dir / "result"), text);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Done."});
    // ReadFile gives an empty string for a file that does not exist, so this checks that no
    // result.htm was made.
    EXPECT_TRUE(testing::ReadFile(dir / "result.htm").empty());
}

TEST_F(SaveResultsTest, ExistingFileNeedsAYes)
{
    const auto path = dir.Write("joined.htm", "old");
    // One queued path for each of the two Save calls below; answers are taken front-first, one per
    // question.
    fake.fileDialog.saveResults = {path, path};
    fake.messageBox.answers = {MessageAnswer::No};
    Save();
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Are you sure you wish to overwrite " + path + " ?"});
    EXPECT_EQ(fake.messageBox.shown[0].buttons, platform::MessageButtons::YesNo);

    fake.messageBox.answers = {MessageAnswer::Yes};
    text = "new";
    Save();
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Prompts().back(), "Done.");
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(SaveResultsTest, EmptyTextGivesAnEmptyFile)
{
    text.clear();
    fake.fileDialog.saveResults = {dir / "empty.htm"};
    Save();
    EXPECT_TRUE(testing::ReadFile(dir / "empty.htm").empty());
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Done."});
}

TEST_F(SaveResultsTest, AFailedWriteIsReportedWithoutDoneAndLosesNothing)
{
    // A folder of that name: the question is asked, the write fails.
    const auto folder = dir.MakeDir("taken.htm");
    // Both saves fail: the first after the overwrite question is answered Yes, the second because
    // its parent folder does not exist.
    fake.fileDialog.saveResults = {folder, dir / "missing/out.htm"};
    fake.messageBox.answers = {MessageAnswer::Yes};
    Save();
    Save();
    // Each failed save gives exactly one report, and both carry the same step.
    EXPECT_EQ(reporter.Steps(), (std::vector<int>{130, 130}));
    for (const auto& prompt : Prompts()) {
        EXPECT_NE(prompt, "Done.");
    }
    EXPECT_EQ(reporter.reports[0].handler, "PushButton6_Click");
    EXPECT_EQ(reporter.reports[0].form, "Form2");
}

TEST_F(SaveResultsTest, AReadOnlyFolderKeepsTheOldFile)
{
    // Root is not stopped by folder modes, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    const auto path = dir.Write("ro/joined.htm", "old");
    // Mode 0500 keeps the owner's read and search rights on the folder but removes write. The
    // file's own mode is unchanged, yet the old content is expected to survive.
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0500), 0);
    fake.fileDialog.saveResults = {path};
    fake.messageBox.answers = {MessageAnswer::Yes};
    Save();
    ::chmod((dir / "ro").c_str(), 0700);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(reporter.Steps(), std::vector<int>{130});
    // Only the overwrite question was shown; no "Done." follows a failed save.
    EXPECT_EQ(Prompts().size(), 1u); // the question only
}

} // namespace
} // namespace tarvello
