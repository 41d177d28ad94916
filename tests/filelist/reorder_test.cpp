// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/file_list_view.h"
#include "filelist/reorder.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvello {
namespace {

// A list control that records what the list asked it to scroll into view and answers hit tests by row: each
// entry is 20 pixels high, so y = 20 * (position - 1) + 5 lies on the entry at that position.
class FakeListView : public FileListView {
public:
    // The view keeps a reference to the list for hit testing, so the list must outlive it; the
    // fixture declares the list before the view, so the list is constructed first.
    explicit FakeListView(const FileList& list)
        : list_(list)
    {}
    void EntriesInserted(int, int) override {}
    void EntriesRemoved(int, int) override {}
    void EntryChanged(int) override {}
    void SelectionChanged(int) override {}
    // Records every scroll request, so tests can check which rows a move or drag asked to bring
    // into view and that nothing scrolled at the ends.
    void EnsureVisible(int position) override { ensured.push_back(position); }
    int HitTest(int, int y) override
    {
        // Rows are 1-based: y = 45 gives 45 / 20 + 1 = 3. Integer division truncates toward zero,
        // so y from -19 to -1 would also give row 1; the y >= 0 test below rejects those.
        const int row = y / kRowHeight + 1;
        // Points below the last entry, or above the first, hit nothing and give 0, as for y = 500
        // in a three-entry list.
        return y >= 0 && row <= list_.Count() ? row : 0;
    }
    // The inverse of HitTest, 5 pixels into the row: RowY(3) = 20 * 2 + 5 = 45, which HitTest maps
    // back to 3.
    static int RowY(int position) { return kRowHeight * (position - 1) + 5; }

    std::vector<int> ensured;

private:
    static constexpr int kRowHeight = 20;
    const FileList& list_;
};

using Paths = std::vector<std::string>;

class ReorderTest : public ::testing::Test {
protected:
    // Clearing ensured after the appends leaves only the scroll requests made by the step under
    // test.
    void Fill(const std::vector<std::string>& paths)
    {
        for (const auto& path : paths) {
            list.Append(path);
        }
        view.ensured.clear();
    }
    Paths Entries() const { return list.Entries(); }

    FileList list;
    // Member order matters: list is constructed before view binds to it, and SetUp attaches the
    // view only once both exist.
    FakeListView view{list};
    int focusCalls = 0;
    // Counts focus calls; each MoveUp and each MoveDown is expected to call it exactly once,
    // whether or not anything moved.
    std::function<void()> focus = [this] { ++focusCalls; };

    void SetUp() override { list.SetView(&view); }
};

TEST_F(ReorderTest, MoveUpExchangesWithTheEntryAboveAndKeepsItSelected)
{
    Fill({"A", "B", "C", "D"});
    // Positions are 1-based: 3 selects C, and after the move C is at 2 and stays selected there.
    list.Select(3);
    MoveUp(list, focus);
    EXPECT_EQ(Entries(), (Paths{"A", "C", "B", "D"}));
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(view.ensured, std::vector<int>{2});
    EXPECT_EQ(focusCalls, 1);
}

TEST_F(ReorderTest, MoveDownExchangesWithTheEntryBelowAndKeepsItSelected)
{
    Fill({"A", "B", "C", "D"});
    list.Select(2);
    MoveDown(list, focus);
    EXPECT_EQ(Entries(), (Paths{"A", "C", "B", "D"}));
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_EQ(view.ensured, std::vector<int>{3});
    EXPECT_EQ(focusCalls, 1);
}

// B is at 2 of 3, so the entry below it is the last one and B's copy goes after it, at the end of
// the list.
TEST_F(ReorderTest, MoveDownOnTheLastButOneAppendsTheCopy)
{
    Fill({"A", "B", "C"});
    list.Select(2);
    MoveDown(list, focus);
    EXPECT_EQ(Entries(), (Paths{"A", "C", "B"}));
    EXPECT_EQ(list.SelectedIndex(), 3);
}

TEST_F(ReorderTest, AtTheEndsOnlyTheFocusIsGiven)
{
    Fill({"A", "B", "C", "D"});
    // Selecting 1 and moving up, then selecting 4 and moving down, both hit an end: the order
    // stays, nothing scrolls, and focus is still given twice.
    list.Select(1);
    MoveUp(list, focus);
    list.Select(4);
    MoveDown(list, focus);
    EXPECT_EQ(Entries(), (Paths{"A", "B", "C", "D"}));
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_TRUE(view.ensured.empty());
    EXPECT_EQ(focusCalls, 2);
}

TEST_F(ReorderTest, WithoutSelectionMoveUpChangesNothingAndMoveDownSelectsTheFirst)
{
    Fill({"A", "B", "C", "D"});
    // With no selection SelectedIndex is 0; MoveUp leaves it at 0, while MoveDown selects and
    // scrolls to the first entry.
    MoveUp(list, focus);
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_EQ(focusCalls, 1);

    MoveDown(list, focus);
    EXPECT_EQ(Entries(), (Paths{"A", "B", "C", "D"}));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(view.ensured, std::vector<int>{1});
    EXPECT_EQ(focusCalls, 2);
}

TEST_F(ReorderTest, FailuresAreSilentAndLaterStepsStillRun)
{
    Fill({"A", "B"});
    MoveDown(list, focus); // no selection: copy and removal fail
    list.SetLocked(true);
    list.Select(2);
    // The selection still goes to position 1 although the entries keep their order.
    MoveUp(list, focus); // the list refuses the copy and the removal; selecting and focusing still happen
    EXPECT_EQ(Entries(), (Paths{"A", "B"}));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_EQ(focusCalls, 2);
}

TEST_F(ReorderTest, OnAnEmptyListOnlyTheFocusIsGiven)
{
    // Even with no entries at all, each call still gives focus once.
    MoveUp(list, focus);
    MoveDown(list, focus);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(focusCalls, 2);
}

class ListDragTest : public ReorderTest {
protected:
    // Clicks the entry at a position and presses the button on it, as the list reports a press on an entry.
    void PressOn(int position)
    {
        // Select comes before ItemClick: a ListDrag that never saw an entry click moves nothing
        // (see the end of ARemovedDragItemCountsAsNone).
        list.Select(position);
        drag.ItemClick();
        drag.MouseDown();
    }
    // x is not used by HitTest; only the row of RowY decides which entry is under the pointer.
    void MoveOver(int position) { drag.MouseMove(10, FakeListView::RowY(position)); }

    testing::FakeCursor cursor;
    // Each argument passed to the first hook, in order; the drags here record true once and false
    // on release.
    std::vector<bool> listPointers;
    // Counts calls to the second hook; the tests expect one call for every MouseMove, with or
    // without a button down or an entry under the pointer.
    int mainPointerRules = 0;
    ListDrag drag{list, cursor,
                  ListDrag::Hooks{[this](bool dragPointer) { listPointers.push_back(dragPointer); },
                                  [this] { ++mainPointerRules; }}};
};

TEST_F(ListDragTest, PassingOverRowsMovesThePathOnePlacePerRow)
{
    // 330 lies inside the band from 305 to 364 in which no scrolling happens (see
    // ScrollsOnlyBeyondTheScreenThresholds).
    cursor.y = 330;
    Fill({"A", "B", "C", "D"});
    PressOn(1);
    // Passing over A's own row changes nothing; row 2 then exchanges A with B, and row 3 exchanges
    // A with C, giving B C A D.
    MoveOver(1);
    MoveOver(2);
    MoveOver(3);
    EXPECT_EQ(Entries(), (Paths{"B", "C", "A", "D"}));
    EXPECT_EQ(list.SelectedIndex(), 3);
    EXPECT_EQ(drag.DragItemPosition(), 3);
    drag.MouseUp();
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(listPointers, (std::vector<bool>{true, false}));
    EXPECT_EQ(mainPointerRules, 3);
}

TEST_F(ListDragTest, AJumpExchangesOnlyTheTwoEntries)
{
    cursor.y = 330;
    Fill({"A", "B", "C", "D"});
    PressOn(1);
    // Jumping straight from row 1 to row 4 exchanges A and D only; B and C stay where they are.
    MoveOver(4);
    EXPECT_EQ(Entries(), (Paths{"D", "B", "C", "A"}));
    EXPECT_EQ(list.SelectedIndex(), 4);
}

TEST_F(ListDragTest, DuplicatesAreNotExchanged)
{
    Fill({"A", "X", "X"});
    PressOn(2);
    // Both paths are X, so no exchange is made and the drag stays at 2 with no scroll request.
    MoveOver(3);
    EXPECT_EQ(drag.DragItemPosition(), 2);
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_TRUE(view.ensured.empty());
}

TEST_F(ListDragTest, NothingMovesWithoutAPressedButtonOrOverEmptySpace)
{
    Fill({"A", "B", "C"});
    list.Select(1);
    drag.ItemClick();
    MoveOver(2); // no button down yet
    drag.MouseDown();
    // HitTest gives 0 for y = 500 with three entries, so this move has no target.
    drag.MouseMove(10, 500); // below the last row
    EXPECT_EQ(Entries(), (Paths{"A", "B", "C"}));
    EXPECT_EQ(mainPointerRules, 2);
}

TEST_F(ListDragTest, APressOnEmptySpaceDragsTheLastDraggedPathAgain)
{
    cursor.y = 330;
    Fill({"A", "B", "C"});
    PressOn(1);
    MoveOver(2);
    drag.MouseUp();
    // MouseDown without an ItemClick keeps A as the dragged path, so moving over row 3 exchanges A
    // (at 2 after the first drag) with C.
    drag.MouseDown(); // on empty space: no entry click
    MoveOver(3);
    EXPECT_EQ(Entries(), (Paths{"B", "C", "A"}));
}

TEST_F(ListDragTest, ARemovedDragItemCountsAsNone)
{
    Fill({"A", "B", "C"});
    PressOn(1);
    // A is removed while the button is down, so the drag has no entry and B and C keep their
    // order.
    list.RemoveAt(1);
    MoveOver(2);
    EXPECT_EQ(drag.DragItemPosition(), 0);
    EXPECT_EQ(Entries(), (Paths{"B", "C"}));

    // Before any entry click there is no dragged entry at all.
    ListDrag fresh(list, cursor, {});
    fresh.MouseDown();
    fresh.MouseMove(10, FakeListView::RowY(1));
    EXPECT_EQ(Entries(), (Paths{"B", "C"}));
}

TEST_F(ListDragTest, ScrollsOnlyBeyondTheScreenThresholds)
{
    struct Case {
        int screenY;
        std::vector<int> ensured;
    };
    // Target at position 3 of 5 after each exchange.
    for (const Case& c : {Case{304, {2}}, Case{305, {}}, Case{364, {}}, Case{365, {4}}}) {
        // Clear then Fill resets both the entries and the recorded scroll requests for each case.
        list.Clear();
        Fill({"A", "B", "C", "D", "E"});
        cursor.y = c.screenY;
        PressOn(2);
        MoveOver(3);
        EXPECT_EQ(list.PathAt(3), "B") << c.screenY;
        EXPECT_EQ(view.ensured, c.ensured) << c.screenY;
        // Releasing the button ends the drag before the next case presses again.
        drag.MouseUp();
    }
}

TEST_F(ListDragTest, DoesNotScrollPastEitherEnd)
{
    Fill({"A", "B", "C"});
    cursor.y = 304;
    PressOn(2);
    // The target row 1 has no row above it, so the low screen y requests no scroll.
    MoveOver(1);
    EXPECT_EQ(Entries(), (Paths{"B", "A", "C"}));
    cursor.y = 365;
    // With y 365 the row below would be 4, past the last of 3, so again nothing is scrolled; the
    // exchange of B with C still happens.
    MoveOver(3); // B jumps from the first row to the last
    EXPECT_EQ(Entries(), (Paths{"C", "A", "B"}));
    EXPECT_TRUE(view.ensured.empty());
}

TEST_F(ListDragTest, ALockedListIsLeftAlone)
{
    Fill({"A", "B"});
    PressOn(1);
    // Locking after the press makes the list refuse the exchange that moving over row 2 would
    // make.
    list.SetLocked(true);
    MoveOver(2);
    EXPECT_EQ(Entries(), (Paths{"A", "B"}));
}

} // namespace
} // namespace tarvello
