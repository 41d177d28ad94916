// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tarvello {

// Letter case of ASCII letters only: HTML's names, markers and file patterns compare this way, whatever
// the user's locale, and bytes of other characters are left as they are.
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        if (AsciiLower(a[k]) != AsciiLower(b[k])) {
            return false;
        }
    }
    return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The first place at or after `from` where `needle` occurs in `text`, letter case ignored; npos when none.
// A long text is searched with Horspool's method: most of its characters are not in the needle, so most
// steps skip the needle's whole length (whole files are scanned for a marker this way).
inline size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle, size_t from = 0)
{
    if (from > text.size()) {
        return std::string_view::npos;
    }
    if (needle.empty()) {
        return from;
    }
    const size_t length = needle.size();
    if (length < 4 || text.size() - from < 256) {
        const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                                       needle.end(), [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
        return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
    }
    // Shifts are capped at 255, which only makes some steps shorter than they could be.
    std::array<unsigned char, 256> shifts{};
    shifts.fill(static_cast<unsigned char>(std::min<size_t>(length, 255)));
    for (size_t k = 0; k + 1 < length; ++k) {
        const auto shift = static_cast<unsigned char>(std::min<size_t>(length - 1 - k, 255));
        shifts[static_cast<unsigned char>(AsciiLower(needle[k]))] = shift;
        shifts[static_cast<unsigned char>(AsciiUpper(needle[k]))] = shift;
    }
    const char last = AsciiLower(needle[length - 1]);
    for (size_t at = from; at + length <= text.size();) {
        const char end = text[at + length - 1];
        if (AsciiLower(end) == last && EqualsIgnoringAsciiCase(text.substr(at, length), needle)) {
            return at;
        }
        at += shifts[static_cast<unsigned char>(end)];
    }
    return std::string_view::npos;
}

} // namespace tarvello
