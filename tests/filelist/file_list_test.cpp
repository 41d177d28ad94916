// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/file_list.h"
#include "filelist/natural_path_order.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvello {
namespace {

// There are four one-letter entries, so positions 1 to 4 read as A to D.
std::vector<std::string> Abcd()
{
    return {"A", "B", "C", "D"};
}

void Fill(FileList& list, const std::vector<std::string>& paths)
{
    for (const auto& p : paths) {
        list.Append(p);
    }
}

// Positions are one-based, and PathAt throws out_of_range for 0 and for Count()+1. Duplicates are
// kept, and appending leaves the selection where it was.
TEST(FileListTest, AppendKeepsOrderDuplicatesAndSelection)
{
    FileList list;
    Fill(list, {"C:\\a.htm", "/x/b.htm"});
    list.Select(1);
    list.Append("C:\\a.htm");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"C:\\a.htm", "/x/b.htm", "C:\\a.htm"}));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(list.PathAt(3), "C:\\a.htm");
    EXPECT_THROW(list.PathAt(0), std::out_of_range);
    EXPECT_THROW(list.PathAt(4), std::out_of_range);
}

TEST(FileListTest, InsertRemoveAndSetTextKeepTheSelectionOnItsEntry)
{
    FileList list;
    Fill(list, Abcd());
    list.Select(3); // C
    // Inserting at 1 moves C from 3 to 4, and the selection moves with it.
    list.InsertAt(1, "Z");
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_EQ(list.SelectedText(), "C");
    // InsertAt takes Count()+1 as an append. Anything past that throws.
    list.InsertAt(list.Count() + 1, "E");
    EXPECT_EQ(list.PathAt(6), "E");
    EXPECT_THROW(list.InsertAt(8, "x"), std::out_of_range);
    list.RemoveAt(1);
    EXPECT_EQ(list.SelectedText(), "C");
    // This removes the selected C itself, now at 3. Nothing is left selected, the index is 0, and
    // SelectedText then throws.
    list.RemoveAt(3);
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_THROW(list.SelectedText(), std::logic_error);
    // Position 0 is never valid for removal.
    EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
    // SetText replaces the entry in place and keeps its position.
    list.SetText(2, "Q");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"A", "Q", "D", "E"}));
}

TEST(FileListTest, RemoveSelectedAndClear)
{
    FileList list;
    list.RemoveSelected(); // empty: nothing
    Fill(list, Abcd());
    list.RemoveSelected(); // nothing selected: nothing
    EXPECT_EQ(list.Count(), 4);
    list.Select(2);
    list.RemoveSelected();
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(list.SelectedText(), "C"); // the next entry, so Delete goes on down the list
    list.Select(3);
    // Removing the selected last entry selects the entry that is now last, C.
    list.RemoveSelected();
    EXPECT_EQ(list.SelectedText(), "C");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), 0);
    // Clearing an empty list does not throw.
    list.Clear();
}

// Locking makes Append, Clear and RemoveSelected throw logic_error. Reads and Select still work,
// and unlocking allows changes again.
TEST(FileListTest, LockedListRefusesChangesButCanBeRead)
{
    FileList list;
    Fill(list, Abcd());
    list.SetLocked(true);
    EXPECT_THROW(list.Append("E"), std::logic_error);
    EXPECT_THROW(list.Clear(), std::logic_error);
    list.Select(1);
    EXPECT_THROW(list.RemoveSelected(), std::logic_error);
    EXPECT_EQ(list.PathAt(4), "D");
    list.SetLocked(false);
    list.Append("E");
    EXPECT_EQ(list.Count(), 5);
}

// An id follows its entry through inserts and text changes, and PositionOf gives its current
// one-based position. Once the entry is removed or the list cleared, PositionOf gives 0.
TEST(FileListTest, EntryIdsFollowTheirEntryAndGoStaleWhenRemoved)
{
    FileList list;
    Fill(list, Abcd());
    const auto c = list.IdAt(3);
    list.InsertAt(1, "Z");
    EXPECT_EQ(list.PositionOf(c), 4);
    list.SetText(4, "changed");
    EXPECT_EQ(list.PositionOf(c), 4);
    list.RemoveAt(4);
    EXPECT_EQ(list.PositionOf(c), 0);
    const auto a = list.IdAt(2);
    list.Clear();
    EXPECT_EQ(list.PositionOf(a), 0);
}

// Digit runs compare as numbers, so page-2 comes before page-10. Names equal but for case keep
// their prior order. Equal names are ordered by folder, /a before /b. The name is compared before
// the folder, so /z/b/x9 precedes /z/a/x10.
TEST(FileListTest, SortByNameCountsNumbersIgnoresCaseAndBreaksTiesByFolder)
{
    FileList list;
    for (int i = 200; i >= 1; --i) {
        // Added as a folder scan adds them: in listing order, so page-10 before page-2.
        list.Append("/d/page-" + std::to_string(i) + ".html");
    }
    list.InsertAt(50, "/d/Page-3.html"); // the same name as page-3 but for case: stays before it, as it stood
    Fill(list, {"/z/b/x9.htm", "/z/a/x10.htm", "/b/same.htm", "/a/same.htm"});
    // The last four entries are x9, x10 and the two same.htm, so Count()-3 is x9.
    list.Select(list.Count() - 3); // b/x9.htm
    const auto selectedId = list.IdAt(list.SelectedIndex());
    list.SortByName(NaturalPathOrder(""));

    std::vector<std::string> expected{"/d/page-1.html", "/d/page-2.html", "/d/Page-3.html", "/d/page-3.html"};
    for (int i = 4; i <= 200; ++i) {
        expected.push_back("/d/page-" + std::to_string(i) + ".html");
    }
    for (const char* path : {"/a/same.htm", "/b/same.htm", "/z/b/x9.htm", "/z/a/x10.htm"}) {
        expected.emplace_back(path);
    }
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_EQ(list.SelectedText(), "/z/b/x9.htm");
    // The selection and the id both follow their entry through the sort.
    EXPECT_EQ(list.PositionOf(selectedId), list.SelectedIndex());

    // Reverse flips the whole order and keeps the selection on its entry.
    list.Reverse();
    EXPECT_EQ(list.PathAt(1), "/z/a/x10.htm");
    EXPECT_EQ(list.PathAt(list.Count()), "/d/page-1.html");
    EXPECT_EQ(list.SelectedText(), "/z/b/x9.htm");

    // On a locked list, sort and reverse throw and leave the order as it was.
    list.SetLocked(true);
    EXPECT_THROW(list.SortByName(NaturalPathOrder("")), std::logic_error);
    EXPECT_THROW(list.Reverse(), std::logic_error);
    EXPECT_EQ(list.PathAt(1), "/z/a/x10.htm");
}

// The locale name decides the letter order. German puts öga before zebra, Swedish after it, and C
// puts öga first as well.
TEST(FileListTest, SortByNameFollowsTheLocalesAlphabet)
{
    FileList list;
    Fill(list, {"/zebra.htm", "/\xc3\xb6ga.htm"}); // öga
    list.SortByName(NaturalPathOrder("de_DE.UTF-8"));
    EXPECT_EQ(list.PathAt(1), "/\xc3\xb6ga.htm");
    list.SortByName(NaturalPathOrder("sv_SE.UTF-8")); // in Swedish ö comes after z
    EXPECT_EQ(list.PathAt(1), "/zebra.htm");
    list.SortByName(NaturalPathOrder("C"));
    EXPECT_EQ(list.PathAt(1), "/\xc3\xb6ga.htm");
}

} // namespace
} // namespace tarvello
