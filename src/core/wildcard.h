// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello {

enum class ShortNameRule {
    Off,
    // A pattern whose extension has exactly three characters also takes longer extensions that start with
    // them ("*.htm" takes "a.html"), as listings on file systems with short 8.3 names do.
    On,
};

// Matches a file name against a pattern of * (any run of characters) and ? (one character), without regard
// to letter case. "*.*" matches every name, also one without a dot. Both texts are UTF-8.
bool WildcardMatch(std::string_view pattern, std::string_view name, ShortNameRule rule = ShortNameRule::Off);

// True when the text holds * or ?.
bool HasWildcards(std::string_view text);

// Orders names as the listing does: by the upper-cased names, code point by code point.
bool ListingOrderLess(std::string_view a, std::string_view b);

} // namespace tarvello
