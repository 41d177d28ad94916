// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::platform {

class CursorPosition {
public:
    virtual ~CursorPosition() = default;
    // The pointer's vertical position in pixels from the top edge of the screen.
    virtual int ScreenY() = 0;
};

} // namespace tarvello::platform
