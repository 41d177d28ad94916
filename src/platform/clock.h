// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::platform {

// A clock that never goes back and does not restart at midnight.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Seconds() = 0;
};

} // namespace tarvello::platform
