// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Seeds the generator from the time of day.
    virtual void Randomize() = 0;
    // The next number from 0 up to but excluding 1.
    virtual double Rnd() = 0;
};

} // namespace tarvello::platform
