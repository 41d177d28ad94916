#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvello {
namespace {

std::vector<std::string> Abcd() { return {"A", "B", "C", "D"}; }

void Fill(FileList& list, const std::vector<std::string>& paths)
{
    for (const auto& p : paths) {
        list.Append(p);
    }
}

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
    list.InsertAt(1, "Z");
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_EQ(list.SelectedText(), "C");
    list.InsertAt(list.Count() + 1, "E");
    EXPECT_EQ(list.PathAt(6), "E");
    EXPECT_THROW(list.InsertAt(8, "x"), std::out_of_range);
    list.RemoveAt(1);
    EXPECT_EQ(list.SelectedText(), "C");
    list.RemoveAt(3);
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_THROW(list.SelectedText(), std::logic_error);
    EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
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
    list.RemoveSelected();
    EXPECT_EQ(list.SelectedText(), "C");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), 0);
    list.Clear();
}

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

} // namespace
} // namespace tarvello
