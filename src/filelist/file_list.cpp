// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/file_list.h"

#include "filelist/file_list_view.h"
#include "filelist/natural_path_order.h"

#include <numeric>
#include <stdexcept>

namespace tarvello {

// Valid positions run from 1 to Count(), so on an empty list every position throws; with 3
// entries, 0 and 4 both throw.
void FileList::CheckPosition(int position) const
{
    if (position < 1 || position > Count()) {
        throw std::out_of_range("There is no entry at position " + std::to_string(position) +
                                " of the list (it holds " + std::to_string(Count()) + ").");
    }
}

void FileList::CheckUnlocked() const
{
    if (locked_) {
        throw std::logic_error("The list cannot change while its files are being joined.");
    }
}

void FileList::Append(const std::string& path)
{
    // Checked before anything changes, so a refused append leaves both entries_ and ids_ as they
    // were.
    CheckUnlocked();
    entries_.push_back(path);
    // nextId_ only grows, so an id is never handed out twice and a removed entry's id never
    // matches again, which is what lets PositionOf return 0 for it.
    ids_.push_back(nextId_++);
    if (view_ != nullptr) {
        // Count() is read after the push, so it is the new last position.
        view_->EntriesInserted(Count(), 1);
    }
}

const std::string& FileList::PathAt(int position) const
{
    CheckPosition(position);
    return entries_[static_cast<size_t>(position - 1)];
}

const std::string& FileList::SelectedText() const
{
    if (selected_ == 0) {
        throw std::logic_error("No entry of the list is selected.");
    }
    return PathAt(selected_);
}

void FileList::RemoveSelected()
{
    if (selected_ == 0) {
        // With nothing selected this returns before the lock check, so it does nothing rather than
        // throw while the list is locked.
        return;
    }
    CheckUnlocked();
    const int position = selected_;
    RemoveAt(position);
    // The entry that moves into the removed one's place becomes the selected one, so that Delete pressed
    // again goes on down the list.
    if (Count() > 0) {
        // Removing position 2 of 5 selects the former third entry, now at 2; removing position 3
        // of 3 selects the new last entry, 2.
        Select(position <= Count() ? position : Count());
    }
}

void FileList::Clear()
{
    CheckUnlocked();
    // The count is taken before clearing, and the view hears nothing when the list was already
    // empty.
    const int count = Count();
    entries_.clear();
    ids_.clear();
    selected_ = 0;
    if (view_ != nullptr && count > 0) {
        view_->EntriesRemoved(1, count);
        view_->SelectionChanged(0);
    }
}

void FileList::InsertAt(int position, const std::string& path)
{
    CheckUnlocked();
    // Count() + 1 is allowed and appends at the end.
    if (position < 1 || position > Count() + 1) {
        throw std::out_of_range("Cannot insert at position " + std::to_string(position) + " of the list (it holds " +
                                std::to_string(Count()) + ").");
    }
    entries_.insert(entries_.begin() + (position - 1), path);
    ids_.insert(ids_.begin() + (position - 1), nextId_++);
    // Inserting at or before the selection shifts it: with 2 selected, inserting at 2 makes it 3,
    // so the same entry stays selected.
    if (selected_ >= position) {
        ++selected_;
    }
    if (view_ != nullptr) {
        view_->EntriesInserted(position, 1);
    }
}

void FileList::RemoveAt(int position)
{
    CheckUnlocked();
    CheckPosition(position);
    entries_.erase(entries_.begin() + (position - 1));
    ids_.erase(ids_.begin() + (position - 1));
    if (selected_ == position) {
        selected_ = 0;
    } else if (selected_ > position) {
        --selected_;
    }
    if (view_ != nullptr) {
        view_->EntriesRemoved(position, 1);
        // The view hears the selection even when it did not change, since the selected entry may
        // have moved up one place.
        view_->SelectionChanged(selected_);
    }
}

void FileList::SetText(int position, const std::string& path)
{
    CheckUnlocked();
    CheckPosition(position);
    entries_[static_cast<size_t>(position - 1)] = path;
    if (view_ != nullptr) {
        view_->EntryChanged(position);
    }
}

void FileList::Select(int position)
{
    // Only the position is checked, not the lock, so selecting works while a join runs.
    CheckPosition(position);
    if (selected_ == position) {
        return;
    }
    selected_ = position;
    if (view_ != nullptr) {
        view_->SelectionChanged(position);
    }
}

void FileList::Deselect()
{
    if (selected_ == 0) {
        return;
    }
    selected_ = 0;
    if (view_ != nullptr) {
        view_->SelectionChanged(0);
    }
}

void FileList::EnsureVisible(int position)
{
    CheckPosition(position);
    if (view_ != nullptr) {
        view_->EnsureVisible(position);
    }
}

int FileList::HitTest(int x, int y) const
{
    return view_ != nullptr ? view_->HitTest(x, y) : 0;
}

void FileList::SortByName(const NaturalPathOrder& order)
{
    CheckUnlocked();
    Rearrange(order.SortedPositions(entries_));
}

void FileList::Reverse()
{
    CheckUnlocked();
    std::vector<std::size_t> positions(entries_.size());
    // Filling through reverse iterators gives the positions from last to first, for 3 entries {2,
    // 1, 0}.
    std::iota(positions.rbegin(), positions.rend(), std::size_t{0});
    Rearrange(positions);
}

void FileList::Rearrange(const std::vector<std::size_t>& positions)
{
    // The positions must name each current entry exactly once; entries are moved out of entries_
    // into the new order, and ids_ follow them so that handles stay with their entries.
    std::vector<std::string> entries;
    std::vector<EntryId> ids;
    entries.reserve(positions.size());
    ids.reserve(positions.size());
    int selected = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        entries.push_back(std::move(entries_[positions[i]]));
        ids.push_back(ids_[positions[i]]);
        // The selection follows its entry: reversing 3 entries with 1 selected gives positions[2]
        // == 0, so 3 becomes selected.
        if (static_cast<int>(positions[i]) + 1 == selected_) {
            selected = static_cast<int>(i) + 1;
        }
    }
    entries_ = std::move(entries);
    ids_ = std::move(ids);
    selected_ = selected;
    if (view_ != nullptr) {
        view_->EntriesRearranged(Count());
        view_->SelectionChanged(selected_);
        if (selected_ != 0) {
            view_->EnsureVisible(selected_);
        }
    }
}

FileList::EntryId FileList::IdAt(int position) const
{
    CheckPosition(position);
    return ids_[static_cast<size_t>(position - 1)];
}

int FileList::PositionOf(EntryId id) const
{
    // A linear search over the ids, so the cost grows with the list; no match means the entry was
    // removed.
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace tarvello
