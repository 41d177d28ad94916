// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello {

// What a FileList needs from the control that shows it. Positions are 1-based; 0 means none.
class FileListView {
public:
    virtual ~FileListView() = default;
    virtual void EntriesInserted(int position, int count) = 0;
    virtual void EntriesRemoved(int position, int count) = 0;
    virtual void EntryChanged(int position) = 0;
    // Every entry of the list (count in all) may have a new text: the list was rearranged as a whole.
    virtual void EntriesRearranged(int count)
    {
        for (int position = 1; position <= count; ++position) {
            EntryChanged(position);
        }
    }
    virtual void SelectionChanged(int position) = 0;
    virtual void EnsureVisible(int position) = 0;
    // The entry under a point in list coordinates, 0 over empty space.
    virtual int HitTest(int x, int y) = 0;
};

} // namespace tarvello
