// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/home_page.h"

#include "platform/random_source.h"
#include "platform/shell.h"

namespace tarvello {

bool HomePageChance(platform::RandomSource& random, platform::Shell& shell)
{
    random.Randomize();
    // Scales the draw to a whole number and adds one. A draw of 0.0625 gives 6 + 1 = 7, which
    // opens the page.
    const int n = static_cast<int>(random.Rnd() * 100.0) + 1;
    if (n != 7) {
        return false;
    }
    shell.OpenUrl(HomePageAddress);
    return true;
}

} // namespace tarvello
