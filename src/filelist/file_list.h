// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/listed_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvello {

class FileListView;
class NaturalPathOrder;

// The ordered list of input files. An entry is only its text, the path exactly as it was added; duplicates
// are allowed and the list is never sorted. Positions count from 1. Operations on a position that does not
// exist throw std::out_of_range with a plain description.
class FileList final : public ListedFiles {
public:
    FileList() = default;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // The control that shows the list, or nullptr. It is told of every change.
    void SetView(FileListView* view) { view_ = view; }

    void Append(const std::string& path) override;
    int Count() const override { return static_cast<int>(entries_.size()); }
    const std::string& PathAt(int position) const override;
    int SelectedIndex() const { return selected_; }
    // The text of the selected entry; throws when no entry is selected.
    const std::string& SelectedText() const;
    void RemoveSelected();
    void Clear();
    void InsertAt(int position, const std::string& path);
    void RemoveAt(int position);
    void SetText(int position, const std::string& path);
    void Select(int position);
    // No entry selected (the user clicked empty space).
    void Deselect();
    void EnsureVisible(int position);
    // The entry under a point in list coordinates; 0 when none (or when nothing shows the list).
    int HitTest(int x, int y) const;

    // "Sort by Name" and "Reverse Order": the whole list rearranged in one step. Every entry keeps its text and
    // its handle, and the selected entry stays selected where it lands. The list is never sorted unless asked.
    void SortByName(const NaturalPathOrder& order);
    void Reverse();

    // While locked (a join reads the list) every change throws with a plain description.
    void SetLocked(bool locked) override { locked_ = locked; }
    bool Locked() const override { return locked_; }

    const std::vector<std::string>& Entries() const { return entries_; }

    // A handle on one entry that stays valid while the entry moves and becomes stale once it is removed.
    // Rewriting an entry's text (SetText) keeps its handle; the handle belongs to the place in the list
    // an entry was inserted at, not to the text.
    using EntryId = std::uint64_t;
    EntryId IdAt(int position) const;
    // The entry's position, or 0 when it was removed.
    int PositionOf(EntryId id) const;

private:
    void CheckPosition(int position) const;
    void CheckUnlocked() const;
    // Puts the entry at positions[i] (0-based) at place i, then tells the view.
    void Rearrange(const std::vector<std::size_t>& positions);

    std::vector<std::string> entries_;
    std::vector<EntryId> ids_; // parallel to entries_
    EntryId nextId_ = 1;
    int selected_ = 0;
    bool locked_ = false;
    FileListView* view_ = nullptr;
};

} // namespace tarvello
