// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_files.h"

#include "support/main_window_harness.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Paths = std::vector<std::string>;
using namespace std::string_literals;

TEST(ParseMultiSelectResultTest, OnePathOrFolderAndNames)
{
    EXPECT_EQ(ParseMultiSelectResult("/docs/a.htm"), Paths{"/docs/a.htm"});
    EXPECT_EQ(ParseMultiSelectResult("//a.htm"), Paths{"//a.htm"}); // one path is taken as it is
    EXPECT_EQ(ParseMultiSelectResult("/docs\0a.htm\0b.htm\0c.htm"s),
              (Paths{"/docs/a.htm", "/docs/b.htm", "/docs/c.htm"}));
    EXPECT_EQ(ParseMultiSelectResult("/\0a.htm\0b.htm"s), (Paths{"/a.htm", "/b.htm"}));
    EXPECT_EQ(ParseMultiSelectResult(""), Paths{});
}

TEST(RepairDriveRootTest, MendsOnlyTheDoubledRootSeparator)
{
    EXPECT_EQ(RepairDriveRoot("//a.htm"), "/a.htm");
    EXPECT_EQ(RepairDriveRoot("//sub/b.htm"), "/sub/b.htm");
    EXPECT_EQ(RepairDriveRoot("/docs//a.htm"), "/docs//a.htm");
    EXPECT_EQ(RepairDriveRoot("C:\\\\a.htm"), "C:\\a.htm");
    EXPECT_EQ(RepairDriveRoot("C:\\\\a\\D:\\\\b"), "C:\\a\\D:\\b");
    EXPECT_EQ(RepairDriveRoot("C:\\\\\\a"), "C:\\\\a"); // left to right, no overlaps
    EXPECT_EQ(RepairDriveRoot("\\\\server\\share\\a.htm"), "\\\\server\\share\\a.htm");
}

TEST(AddFilesTest, AppendsTheChosenFilesAfterTheListAndCancelChangesNothing)
{
    testing::MainWindowHarness h;
    h.list.Append("/old.htm");
    h.fake.fileDialog.openResults = {"", "/docs/a.htm", "/docs\0b.htm\0a.htm"s, "/nowhere/typed.htm"};
    for (int click = 0; click < 4; ++click) {
        AddFiles(h.context);
    }
    EXPECT_EQ(h.list.Entries(), (Paths{"/old.htm", "/docs/a.htm", "/docs/b.htm", "/docs/a.htm", "/nowhere/typed.htm"}));
    ASSERT_EQ(h.fake.fileDialog.opened.size(), 4u);
    EXPECT_EQ(h.fake.fileDialog.opened[0].title, "Add File(s) - Hold Ctrl to select multiple files");
    EXPECT_EQ(h.fake.fileDialog.opened[0].filter, "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|");
    EXPECT_TRUE(h.reporter.reports.empty());
    EXPECT_TRUE(h.fake.messageBox.shown.empty());
}

TEST(AddFilesTest, AFailedAppendIsReportedAndTheNextFileStillTried)
{
    testing::MainWindowHarness h;
    h.list.SetLocked(true);
    h.fake.fileDialog.openResults = {"/docs/a.htm", "/docs\0a.htm\0b.htm"s};
    AddFiles(h.context);
    AddFiles(h.context);
    EXPECT_EQ(h.reporter.Steps(), (std::vector<int>{118, 132, 132}));
    EXPECT_EQ(h.reporter.reports[0].handler, "PushButton1_Click");
    EXPECT_EQ(h.reporter.reports[0].form, "Form1");
}

} // namespace
} // namespace tarvello
