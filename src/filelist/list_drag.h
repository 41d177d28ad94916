// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filelist/file_list.h"
#include "platform/cursor_position.h"

#include <functional>
#include <optional>

namespace tarvello {

// Reordering the list by dragging an entry inside it: while a mouse button is held down over the list, the
// dragged path changes places with each entry the pointer comes over. The exchange is a swap, not a shift:
// jumping from row 1 straight to row 4 exchanges rows 1 and 4 and leaves rows 2 and 3 alone.
//
// The main window forwards its list's events here: ItemClick (ListView1_ItemClick), MouseDown, MouseMove (in
// list coordinates) and MouseUp. The window must switch off the list's own dragging of entries out of it.
class ListDrag {
public:
    struct Hooks {
        // true: the list shows the "drag.ico" pointer; false: the standard arrow.
        std::function<void(bool dragPointer)> setListPointer;
        // The main window's pointer becomes the default one unless it shows the busy pointer.
        std::function<void()> mainWindowPointerRule;
    };

    ListDrag(FileList& list, platform::CursorPosition& cursor, Hooks hooks);
    ListDrag(const ListDrag&) = delete;
    ListDrag& operator=(const ListDrag&) = delete;

    // An entry was clicked: it becomes the dragged entry and the list shows the drag pointer.
    void ItemClick();
    // A mouse button went down over the list (any button, any modifier keys).
    void MouseDown();
    // The pointer moved over the list, at (x, y) in list coordinates.
    void MouseMove(int x, int y);
    // A mouse button went up over the list. The dragged entry is kept: a later press on empty space followed by
    // moves over entries drags the same path again.
    void MouseUp();

    bool Dragging() const { return dragging_; }
    // The position of the entry that holds the dragged path; 0 when there is none or it was removed.
    int DragItemPosition() const;

    // Screen rows (pixels from the top of the screen) that scroll the list after an exchange: above the first
    // the entry before the target is brought into view, below the second the entry after it.
    static constexpr int kScrollUpBelowY = 305;
    static constexpr int kScrollDownAboveY = 364;

private:
    FileList& list_;
    platform::CursorPosition& cursor_;
    Hooks hooks_;
    std::optional<FileList::EntryId> dragItem_; // never cleared once set; stale once its entry is removed
    bool dragging_ = false;
};

} // namespace tarvello
