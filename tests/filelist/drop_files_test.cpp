// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/drop_files.h"

#include "support/main_window_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

using Paths = std::vector<std::string>;
using platform::MousePointer;

// Dropped files are appended as given, even ~ names and non-HTML extensions. A dropped folder is
// replaced by every file in its tree with ~ names left out. Everything follows the drop order
// after the existing entries, and a trailing separator on a folder changes nothing.
TEST(DropPathsTest, FilesUnchangedAndFolderTreesInDropOrderAtTheEnd)
{
    testing::TempDir dir;
    for (const char* file : {"a.txt", "~b.htm", "D/a.htm", "D/b.doc", "D/~c.htm", "D/s/d.htm", "E/e.bin"}) {
        dir.Write(file, "");
    }
    testing::MainWindowHarness h;
    h.list.Append("/first.htm");
    h.list.Append("/second.htm");
    // A selection is made first, and the dropped paths still go to the end.
    h.list.Select(1);
    DropPaths(h.context, {dir / "a.txt", dir / "D", dir / "~b.htm", dir / "E/"});
    EXPECT_EQ(h.list.Entries(), (Paths{"/first.htm", "/second.htm", dir / "a.txt", dir / "D/a.htm", dir / "D/b.doc",
                                       dir / "D/s/d.htm", dir / "~b.htm", dir / "E/e.bin"}));
    EXPECT_EQ(h.pointer.history, (std::vector<MousePointer>{MousePointer::Busy, MousePointer::Default}));

    // The count is 11: the eight entries from before plus D's three files again.
    DropPaths(h.context, {dir / "D"}); // a folder dropped again: its files again
    EXPECT_EQ(h.list.Count(), 11);
    EXPECT_TRUE(h.reporter.reports.empty());
}

TEST(DropPathsTest, AVanishedPathIsReportedAndTheRestStillAppended)
{
    testing::TempDir dir;
    dir.Write("a.htm", "");
    // The dangling link is appended as given. Only the path that does not exist at all is
    // reported, and its name appears in the description.
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    testing::MainWindowHarness h;
    DropPaths(h.context, {dir / "vanished.htm", dir / "dangling", dir / "a.htm"});
    EXPECT_EQ(h.list.Entries(), (Paths{dir / "dangling", dir / "a.htm"}));
    ASSERT_EQ(h.reporter.Steps(), std::vector<int>{104});
    EXPECT_EQ(h.reporter.reports[0].handler, "ListView1_OLEDragDrop");
    EXPECT_NE(h.reporter.reports[0].description.find("vanished.htm"), std::string::npos);
    // The pointer is restored to default after the failure.
    EXPECT_EQ(h.pointer.pointer, MousePointer::Default);
}

// A startup folder gives only its .htm and .html files, in any case and ~ names excepted, while a
// named file is kept whatever its extension. The report names CommandLine as its handler.
TEST(AddStartupPathsTest, AFileAsItStandsAFoldersHtmlFilesAndAMissingPathReportedAsADropReportsIt)
{
    testing::TempDir dir;
    for (const char* file : {"notes.txt", "D/a.htm", "D/b.html", "D/c.txt", "D/~d.htm", "D/s/e.HTM"}) {
        dir.Write(file, "");
    }
    testing::MainWindowHarness h;
    AddStartupPaths(h.context, {dir / "notes.txt", dir / "missing.htm", dir / "D"});
    EXPECT_EQ(h.list.Entries(), (Paths{dir / "notes.txt", dir / "D/a.htm", dir / "D/b.html", dir / "D/s/e.HTM"}));
    ASSERT_EQ(h.reporter.Steps(), std::vector<int>{104});
    EXPECT_EQ(h.reporter.reports[0].handler, "CommandLine");
    // The description carries the path and the system's error text.
    EXPECT_NE(h.reporter.reports[0].description.find("missing.htm: No such file or directory"), std::string::npos);
    EXPECT_EQ(h.pointer.pointer, MousePointer::Default);
}

TEST(DropPathsTest, RefusedWhileAnotherLongOperationRuns)
{
    testing::TempDir dir;
    testing::MainWindowHarness h;
    // Holding an OperationScope on the shared running state makes the drop find another operation
    // in progress.
    OperationScope join(h.running);
    DropPaths(h.context, {dir.Write("a.htm", "")});
    // The drop is refused without appending anything or touching the pointer.
    EXPECT_EQ(h.list.Count(), 0);
    EXPECT_TRUE(h.pointer.history.empty());
}

} // namespace
} // namespace tarvello
