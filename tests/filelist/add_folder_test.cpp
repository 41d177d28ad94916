// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_folder.h"

#include "filelist/drop_files.h"
#include "support/main_window_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace tarvello {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;
using platform::MousePointer;

// D holds x and y, x holds z: the breadth-first order is D, x, y, z.
void MakeTree(const testing::TempDir& dir)
{
    // The tree covers the cases the scans sort out: upper-case extensions, .html beside .htm,
    // names starting with ~ or a dot, a dot-folder, and a folder whose name has non-ASCII letters
    // and a space.
    for (const char* file : {"D/a.htm", "D/b.txt", "D/~tmp.htm", "D/page.html", "D/.hidden.htm", "D/x/A.HTM",
                             "D/x/c.TXT", "D/y/d.htm", "D/x/z/e.htm", "D/.git/f.htm", "D/Été ünï/g.htm"}) {
        dir.Write(file, "<p>");
    }
}

// Each name is joined onto the temp folder with its / operator, in the order given, so expected
// lists can be written as relative paths.
Paths Under(const testing::TempDir& dir, const Paths& names)
{
    Paths paths;
    for (const auto& name : names) {
        paths.push_back(dir / name);
    }
    return paths;
}

// The doc.htm folder matches *.htm by name but is left out, and its inner file is not reached, so
// only plain files directly in the folder are listed. *.* gives six of the seven entries, the
// folder again being the one dropped.
TEST(ListFilesTest, MatchesWithoutRegardToCaseTakesHiddenFilesLeavesFoldersOutInListingOrder)
{
    testing::TempDir dir;
    for (const char* file : {"b.htm", "_c.htm", "A.HTML", "a.TXT", "~t.htm", ".h.htm", "doc.htm/inner.htm"}) {
        dir.Write(file, "");
    }
    EXPECT_EQ(ListFiles(dir.Path(), "*.htm"), (Paths{".h.htm", "A.HTML", "b.htm", "_c.htm", "~t.htm"}));
    // A trailing separator on the folder gives the same result.
    EXPECT_EQ(ListFiles(dir.Path() + "/", "*.txt"), Paths{"a.TXT"});
    EXPECT_EQ(ListFiles(dir.Path(), "*.*").size(), 6u);
    EXPECT_EQ(ListFiles(dir.Path(), "*.doc"), Paths{});
    // A folder that does not exist throws instead of giving an empty list.
    EXPECT_THROW(ListFiles(dir / "missing", "*.*"), std::runtime_error);
}

TEST(ExpandSubfoldersTest, BreadthFirstSkippingHiddenAndQuestionMarkNames)
{
    testing::TempDir dir;
    MakeTree(dir);
    // A folder name holding ? is skipped, like the dot-named .git.
    dir.MakeDir("D/y/what?");
    int yields = 0;
    Paths folders{dir / "D/"};
    // With recursion off, only D's direct subfolders follow D. With it on, x's subfolder z comes
    // after all of D's children, the breadth-first order.
    ExpandSubfolders(folders, false, [&] { ++yields; });
    EXPECT_EQ(folders, Under(dir, {"D/", "D/x/", "D/y/", "D/Été ünï/"}));
    // Here D holds nine entries, so the callback runs at least once per entry and then more.
    EXPECT_GE(yields, 10); // once per entry of D, and more
    // Folder paths end with a separator, both going in and coming out.
    ExpandSubfolders(folders = {dir / "D/"}, true, [] {});
    EXPECT_EQ(folders, Under(dir, {"D/", "D/x/", "D/y/", "D/Été ünï/", "D/x/z/"}));
}

TEST(ExpandSubfoldersTest, AFolderReachedAgainThroughALinkIsNotEnteredTwice)
{
    testing::TempDir dir;
    dir.Write("D/x/a.htm", "");
    dir.Write("E/e.htm", "");
    // back points D/x at D itself, and l1 and l2 both point at E. D is not queued again, and E is
    // queued once, under the name l1.
    fs::create_directory_symlink(dir / "D", dir / "D/x/back");
    fs::create_directory_symlink(dir / "E", dir / "D/l1");
    fs::create_directory_symlink(dir / "E", dir / "D/l2");
    Paths folders{dir / "D/"};
    ExpandSubfolders(folders, true, [] {});
    EXPECT_EQ(folders, Under(dir, {"D/", "D/l1/", "D/x/"}));
}

// The call asks for an extension, then a folder. It then appends the matching files folder by
// folder in breadth-first order, each folder's files in listing order. ~ files, dot-folders and
// other extensions are left out, while dot files are kept.
TEST(AddAllFilesInFolderTest, AsksThenAppendsTheTreeByExtensionUnderTheBusyPointer)
{
    testing::TempDir dir;
    MakeTree(dir);
    testing::MainWindowHarness h;
    // There are four rounds, each with folder D: htm twice, then *, then txt.
    h.fake.inputBox.answers = {"htm", "htm", "*", "txt"};
    h.fake.folderChooser.results = {dir / "D", dir / "D", dir / "D", dir / "D"};
    int busyYields = 0;
    // This counts yields made under the busy pointer. The later check that the count equals every
    // DoEvents call shows that no yield happens outside it.
    h.fake.eventLoop.onDoEvents = [&] { busyYields += h.pointer.pointer == MousePointer::Busy; };
    AddAllFilesInFolder(h.context);
    const Paths htm = Under(
        dir, {"D/.hidden.htm", "D/a.htm", "D/page.html", "D/x/A.HTM", "D/y/d.htm", "D/Été ünï/g.htm", "D/x/z/e.htm"});
    EXPECT_EQ(h.list.Entries(), htm);
    ASSERT_EQ(h.fake.inputBox.asked.size(), 1u);
    EXPECT_EQ(h.fake.inputBox.asked[0].prompt, "Enter file extension to load:\r\r(* for all files, txt for all txt "
                                               "files, doc for all doc files, etc.)");
    EXPECT_EQ(h.fake.inputBox.asked[0].title, "");
    EXPECT_EQ(h.fake.inputBox.asked[0].defaultAnswer, "htm");
    EXPECT_EQ(h.fake.folderChooser.prompts, Paths{"Please select folder:"});
    // The pointer goes to busy once for the scan and back to default afterwards.
    EXPECT_EQ(h.pointer.history, (std::vector<MousePointer>{MousePointer::Busy, MousePointer::Default}));
    EXPECT_EQ(busyYields, h.fake.eventLoop.doEventsCalls);
    EXPECT_GT(busyYields, 0);

    AddAllFilesInFolder(h.context); // the same folder again: its files again
    EXPECT_EQ(h.list.Count(), 2 * static_cast<int>(htm.size()));

    h.list.Clear();
    // * matches every extension, yet ~tmp.htm is still left out, so the tilde rule is separate
    // from the extension match.
    AddAllFilesInFolder(h.context);
    EXPECT_EQ(h.list.Entries(), Under(dir, {"D/.hidden.htm", "D/a.htm", "D/b.txt", "D/page.html", "D/x/A.HTM",
                                            "D/x/c.TXT", "D/y/d.htm", "D/Été ünï/g.htm", "D/x/z/e.htm"}));
    h.list.Clear();
    // txt also picks up c.TXT, because case is ignored.
    AddAllFilesInFolder(h.context);
    EXPECT_EQ(h.list.Entries(), Under(dir, {"D/b.txt", "D/x/c.TXT"}));
    EXPECT_TRUE(h.reporter.reports.empty());
}

// Each of these three ends leaves no report: an empty extension, a cancelled chooser, and a folder
// with no file of the asked extension.
TEST(AddAllFilesInFolderTest, CancelOrEmptyAnswerOrNoMatchEndsSilently)
{
    testing::TempDir dir;
    MakeTree(dir);
    testing::MainWindowHarness h;
    h.fake.inputBox.answers = {"", "htm", "pdf"};
    // An empty string from the chooser is the cancel case.
    h.fake.folderChooser.results = {"", dir / "D"};
    AddAllFilesInFolder(h.context); // empty answer: no chooser
    EXPECT_TRUE(h.fake.folderChooser.prompts.empty());
    AddAllFilesInFolder(h.context); // chooser cancelled: no busy pointer
    EXPECT_TRUE(h.pointer.history.empty());
    AddAllFilesInFolder(h.context); // nothing matches
    EXPECT_EQ(h.list.Count(), 0);
    EXPECT_TRUE(h.reporter.reports.empty());
}

TEST(AddAllFilesInFolderTest, RootLikeFolderGivesNoDoubledSeparator)
{
    testing::TempDir dir;
    MakeTree(dir);
    testing::MainWindowHarness h;
    h.fake.inputBox.answers = {"htm"};
    // The chooser gives a path with a doubled leading slash, yet no appended path keeps a //
    // anywhere.
    h.fake.folderChooser.results = {"/" + dir.Path() + "/D"}; // "//tmp/...": every path built starts with "//"
    AddAllFilesInFolder(h.context);
    ASSERT_EQ(h.list.Count(), 7);
    for (const auto& path : h.list.Entries()) {
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
    }
    // Position 1 holds D's first file in listing order, .hidden.htm.
    EXPECT_EQ(h.list.PathAt(1), dir / "D/.hidden.htm");
}

// With the list locked, each append throws. Each failure is reported and the scan carries on, so
// both txt files give a report.
TEST(AddAllFilesInFolderTest, FailuresAreReportedWithTheFolderAndNameAndTheScanGoesOn)
{
    testing::TempDir dir;
    MakeTree(dir);
    testing::MainWindowHarness h;
    h.fake.inputBox.answers = {"txt", "htm"};
    h.fake.folderChooser.results = {dir / "D", dir / "D"};
    h.list.SetLocked(true);
    AddAllFilesInFolder(h.context);
    EXPECT_EQ(h.reporter.Steps(), (std::vector<int>{128, 128}));
    EXPECT_EQ(h.reporter.reports[0].handler, "PushButton3_Click");
    // The extra text carries the folder being scanned and the file name, on separate lines joined
    // by CR LF.
    EXPECT_EQ(h.reporter.reports[1].extra, "\r\nname: " + dir / "D/x/" + "\r\nf(x): c.TXT");
    // The pointer is back to default even after failures.
    EXPECT_EQ(h.pointer.pointer, MousePointer::Default);

    // D/y vanishes at the scan's last yield, after the folder tree was collected.
    h.list.SetLocked(false);
    h.reporter.reports.clear();
    int yields = 0;
    Paths folders{dir / "D/"};
    // The countdown fires on the Nth yield of the scan, where N is the number of yields that
    // collecting D's tree alone takes.
    ExpandSubfolders(folders, true, [&] { ++yields; });
    h.fake.eventLoop.onDoEvents = [&] {
        if (--yields == 0) {
            fs::remove_all(dir / "D/y");
        }
    };
    AddAllFilesInFolder(h.context);
    // Listing the vanished folder fails once and is reported with that folder and an empty file
    // name. The other folders' files are still appended.
    ASSERT_EQ(h.reporter.Steps(), std::vector<int>{120});
    EXPECT_EQ(h.reporter.reports[0].extra, "\r\nname: " + dir / "D/y/" + "\r\nf(x): ");
    EXPECT_EQ(h.list.Entries(),
              Under(dir, {"D/.hidden.htm", "D/a.htm", "D/page.html", "D/x/A.HTM", "D/Été ünï/g.htm", "D/x/z/e.htm"}));
}

// A second scan and a drop are both tried inside the scan's yields. Neither runs: the input box is
// asked only once, and a.htm is not appended.
TEST(AddAllFilesInFolderTest, ASecondScanOrADropWhileItRunsIsRefused)
{
    testing::TempDir dir;
    MakeTree(dir);
    testing::MainWindowHarness h;
    h.fake.inputBox.answers = {"txt", "txt"};
    h.fake.folderChooser.results = {dir / "D", dir / "D"};
    h.fake.eventLoop.onDoEvents = [&] {
        AddAllFilesInFolder(h.context);
        DropPaths(h.context, {dir / "D/a.htm"});
    };
    AddAllFilesInFolder(h.context);
    EXPECT_EQ(h.fake.inputBox.asked.size(), 1u);
    EXPECT_EQ(h.list.Entries(), Under(dir, {"D/b.txt", "D/x/c.TXT"}));
    // After the scan ends, no operation is left marked as running.
    EXPECT_FALSE(h.running.Active());
}

} // namespace
} // namespace tarvello
