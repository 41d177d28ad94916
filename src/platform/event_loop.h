// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::platform {

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Lets the event loop handle pending input and painting, then returns.
    virtual void DoEvents() = 0;
    // For wait loops: lets the event loop run, then sleeps up to the given time when nothing is pending,
    // so that waiting for a clock or a page does not keep a processor busy.
    virtual void DoEventsAndWait(double seconds) = 0;
    // Ends the whole program at once: nothing is asked and nothing is saved.
    virtual void EndProgram() = 0;
};

} // namespace tarvello::platform
