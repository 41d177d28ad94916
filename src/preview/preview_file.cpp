// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/preview_file.h"

#include "platform/random_source.h"

namespace tarvello {

std::string PreviewFileName(platform::RandomSource& random)
{
    std::string name = "plemor";
    for (int i = 0; i < 8; ++i) {
        random.Randomize();
        // Rnd in [0,1) times 9 truncates to 0 to 8, and adding one gives 1 to 9; for example 0.5
        // gives 4 + 1 = 5, so no digit is zero.
        const int digit = static_cast<int>(random.Rnd() * 9.0) + 1;
        name += static_cast<char>('0' + digit);
    }
    return name + ".htm";
}

} // namespace tarvello
