// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {
class RandomSource;
}

namespace tarvello {

// "plemor" followed by eight digits from 1 to 9 and ".htm"; the generator is re-seeded before every digit.
std::string PreviewFileName(platform::RandomSource& random);

// True for names that the preview files of any run may have: "plemor*.htm", letter case ignored.
inline constexpr const char* PreviewFilePattern = "plemor*.htm";

} // namespace tarvello
