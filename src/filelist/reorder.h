// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filelist/file_list.h"
#include "filelist/list_drag.h"

#include <functional>

namespace tarvello {

// "Move Up" (PushButton4_Click): the selected entry changes places with the one above it, by inserting a copy
// above and removing the original. The moved entry stays selected and is scrolled into view, and the list gets
// the keyboard focus (focusList). With the first entry or no entry selected only the focus is given. Every
// failing step is skipped without a word and the next one runs.
void MoveUp(FileList& list, const std::function<void()>& focusList);

// "Move Down" (PushButton5_Click): the same one place downwards, by inserting a copy below the next entry and
// removing the original. With no entry selected in a non-empty list the copy and the removal fail and are
// skipped, so the first entry ends up selected and nothing moves.
void MoveDown(FileList& list, const std::function<void()>& focusList);

} // namespace tarvello
