// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::platform {
class RandomSource;
class Shell;
} // namespace tarvello::platform

namespace tarvello {

inline constexpr const char* HomePageAddress = "https://tarvello.app/";

// Opens the maker's home page on about one start in a hundred: the generator is seeded from the time of day,
// one draw gives n from 1 to 100, and n = 7 opens the page. Returns true when it was opened.
bool HomePageChance(platform::RandomSource& random, platform::Shell& shell);

} // namespace tarvello
