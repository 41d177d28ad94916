// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/reorder.h"

#include "core/handler_steps.h"

#include <string>

namespace tarvello {

void MoveUp(FileList& list, const std::function<void()>& focusList)
{
    HandlerSteps steps("Form1", "PushButton4_Click");
    int p = 0;
    steps.Run(100, [&] { p = list.SelectedIndex(); });
    // p > 1 leaves out the first entry, which has nothing above it, so only the focus is given
    // there.
    if (steps.Test(102, [&] { return p > 1; })) {
        steps.Run(104, [&] {
            const std::string text = list.SelectedText(); // copied: the insertion may move the stored text
            // With p = 3 the copy lands at 2 and pushes the original from 3 to 4, which is why the
            // removal below uses p + 1.
            list.InsertAt(p - 1, text);
        });
        steps.Run(106, [&] { list.RemoveAt(p + 1); });
        steps.Run(108, [&] { list.Select(p - 1); });
        steps.Run(110, [&] { list.EnsureVisible(p - 1); });
        steps.Run(112, [&] { focusList(); });
    } else {
        steps.Run(114, [&] { focusList(); });
    }
}

void MoveDown(FileList& list, const std::function<void()>& focusList)
{
    HandlerSteps steps("Form1", "PushButton5_Click");
    int p = 0;
    steps.Run(100, [&] { p = list.SelectedIndex(); });
    // p equal to Count() is the last entry, which has nothing below it.
    if (steps.Test(102, [&] { return p < list.Count(); })) {
        steps.Run(104, [&] {
            const std::string text = list.SelectedText();
            // With p = 2 the copy goes to 4, after the next entry at 3; removing the original at 2
            // then moves the copy to 3, the p + 1 selected below.
            list.InsertAt(p + 2, text);
        });
        steps.Run(106, [&] { list.RemoveAt(p); });
        steps.Run(108, [&] { list.Select(p + 1); });
        steps.Run(110, [&] { list.EnsureVisible(p + 1); });
        steps.Run(112, [&] { focusList(); });
    } else {
        steps.Run(114, [&] { focusList(); });
    }
}

} // namespace tarvello
