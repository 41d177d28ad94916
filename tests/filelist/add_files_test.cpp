// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_files.h"

#include "support/main_window_harness.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Paths = std::vector<std::string>;
using namespace std::string_literals;

// Only a doubled separator right after a root is collapsed: a leading "//", or a drive letter's
// ":\" followed by another backslash, wherever that drive form appears. A doubled separator deeper
// in the path is kept as given, as is a name that starts with two backslashes.
TEST(RepairDriveRootTest, MendsOnlyTheDoubledRootSeparator)
{
    EXPECT_EQ(RepairDriveRoot("//a.htm"), "/a.htm");
    EXPECT_EQ(RepairDriveRoot("//sub/b.htm"), "/sub/b.htm");
    EXPECT_EQ(RepairDriveRoot("/docs//a.htm"), "/docs//a.htm");
    EXPECT_EQ(RepairDriveRoot("C:\\\\a.htm"), "C:\\a.htm");
    EXPECT_EQ(RepairDriveRoot("C:\\\\a\\D:\\\\b"), "C:\\a\\D:\\b");
    // There are three backslashes after C: and only the first pair is collapsed, which leaves two.
    EXPECT_EQ(RepairDriveRoot("C:\\\\\\a"), "C:\\\\a"); // left to right, no overlaps
    EXPECT_EQ(RepairDriveRoot("\\\\server\\share\\a.htm"), "\\\\server\\share\\a.htm");
}

// Each AddFiles call opens one dialog and appends its paths in the order given, after the existing
// entries. The first scripted result is empty, the cancel case, and adds nothing.
TEST(AddFilesTest, AppendsTheChosenPathsAsTheDialogGivesThemAndCancelChangesNothing)
{
    testing::MainWindowHarness h;
    h.list.Append("/old.htm");
    // Several files typed in from several folders keep their own folders.
    h.fake.fileDialog.openResults = {{}, {"/docs/a.htm"}, {"/docs/b.htm", "/other/a.htm", "/c.htm"}};
    // The three calls consume the three scripted dialog results in turn.
    for (int click = 0; click < 3; ++click) {
        AddFiles(h.context);
    }
    EXPECT_EQ(h.list.Entries(), (Paths{"/old.htm", "/docs/a.htm", "/docs/b.htm", "/other/a.htm", "/c.htm"}));
    // A dialog opens on every call, the cancelled one too. Its title and filter are compared
    // verbatim.
    ASSERT_EQ(h.fake.fileDialog.opened.size(), 3u);
    EXPECT_EQ(h.fake.fileDialog.opened[0].title, "Add File(s) - Hold Ctrl to select multiple files");
    EXPECT_EQ(h.fake.fileDialog.opened[0].filter, "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|");
    // The normal path makes no error report and shows no message box.
    EXPECT_TRUE(h.reporter.reports.empty());
    EXPECT_TRUE(h.fake.messageBox.shown.empty());
}

// A list that refuses one path, as a failing append would.
class RefusingList final : public ListedFiles {
public:
    int Count() const override { return static_cast<int>(paths.size()); }
    // Positions are one-based, so position 1 is paths[0]. at() throws for any position outside
    // 1..Count().
    const std::string& PathAt(int position) const override { return paths.at(static_cast<size_t>(position - 1)); }
    void Append(const std::string& path) override
    {
        // The list throws for exactly one path, so the test can see each failed append handled on
        // its own.
        if (path == "/docs/a.htm") {
            throw std::runtime_error("refused");
        }
        paths.push_back(path);
    }
    // Locking is ignored, so this list never refuses on that ground.
    void SetLocked(bool) override {}
    bool Locked() const override { return false; }
    std::vector<std::string> paths;
};

// The first dialog gives only the refused path. The second gives it followed by /docs/b.htm. Each
// refusal makes one report, and b.htm is still appended after the failure in the same batch.
TEST(AddFilesTest, AFailedAppendIsReportedAndTheNextFileStillTried)
{
    testing::MainWindowHarness h;
    RefusingList list;
    // The context is built by hand so AddFiles appends to the refusing list. It still shares the
    // harness's fakes, reporter, pointer and running state.
    MainWindowContext context{list, h.fake.platform, h.reporter, h.pointer, h.running};
    h.fake.fileDialog.openResults = {{"/docs/a.htm"}, {"/docs/a.htm", "/docs/b.htm"}};
    AddFiles(context);
    AddFiles(context);
    EXPECT_EQ(h.reporter.Steps(), (std::vector<int>{118, 132}));
    EXPECT_EQ(list.paths, Paths{"/docs/b.htm"});
    // A report names the handler and the form it came from.
    EXPECT_EQ(h.reporter.reports[0].handler, "PushButton1_Click");
    EXPECT_EQ(h.reporter.reports[0].form, "Form1");
}

} // namespace
} // namespace tarvello
