// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/list_drag.h"

#include <string>
#include <utility>

namespace tarvello {

ListDrag::ListDrag(FileList& list, platform::CursorPosition& cursor, Hooks hooks)
    : list_(list)
    , cursor_(cursor)
    , hooks_(std::move(hooks))
{}

int ListDrag::DragItemPosition() const
{
    return dragItem_ ? list_.PositionOf(*dragItem_) : 0;
}

void ListDrag::ItemClick()
{
    if (hooks_.setListPointer) {
        hooks_.setListPointer(true);
    }
    const int selected = list_.SelectedIndex();
    dragItem_ = selected > 0 ? std::optional(list_.IdAt(selected)) : std::nullopt;
}

void ListDrag::MouseDown()
{
    dragging_ = true;
}

void ListDrag::MouseMove(int x, int y)
{
    if (hooks_.mainWindowPointerRule) {
        hooks_.mainWindowPointerRule();
    }
    if (!dragging_) {
        return;
    }
    // The entry under the pointer is looked up anew on every move and forgotten at its end.
    int dropTarget = list_.HitTest(x, y);
    if (dropTarget > list_.Count()) {
        dropTarget = 0; // a row the control still shows but the list no longer holds
    }
    const int dragged = DragItemPosition();
    if (dropTarget <= 0 || dragged == 0 || list_.Locked()) {
        return;
    }
    const std::string draggedPath = list_.PathAt(dragged);
    const std::string targetPath = list_.PathAt(dropTarget);
    // Over the dragged entry itself or over a duplicate of its path nothing changes.
    if (draggedPath == targetPath) {
        return;
    }

    list_.SetText(dragged, targetPath);
    list_.SetText(dropTarget, draggedPath);
    list_.Select(dropTarget);
    dragItem_ = list_.IdAt(dropTarget);

    // Near the top or bottom of the screen the list scrolls one entry further, so a drag can go on past the
    // rows in view.
    const int screenY = cursor_.ScreenY();
    if (screenY < kScrollUpBelowY) {
        if (dropTarget - 1 > 0) {
            list_.EnsureVisible(dropTarget - 1);
        }
    } else if (screenY > kScrollDownAboveY) {
        if (dropTarget + 1 <= list_.Count()) {
            list_.EnsureVisible(dropTarget + 1);
        }
    }
}

void ListDrag::MouseUp()
{
    dragging_ = false;
    if (hooks_.setListPointer) {
        hooks_.setListPointer(false);
    }
}

} // namespace tarvello
