// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/wildcard.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace tarvello {
namespace {

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD so that every name can be compared.
std::vector<UChar32> CodePoints(std::string_view text, UChar32 (*map)(UChar32))
{
    std::vector<UChar32> out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            c = 0xFFFD;
        }
        out.push_back(map(c));
    }
    return out;
}

UChar32 Fold(UChar32 c)
{
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}
UChar32 Upper(UChar32 c)
{
    return u_toupper(c);
}

// Iterative matcher with single-star backtracking: linear in practice, no recursion.
bool Match(const std::vector<UChar32>& pattern, size_t pBegin, size_t pEnd, const std::vector<UChar32>& name)
{
    size_t p = pBegin;
    size_t n = 0;
    size_t starP = std::string::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pEnd && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pEnd && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pEnd && pattern[p] == '*') {
        ++p;
    }
    return p == pEnd;
}

} // namespace

bool HasWildcards(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view patternText, std::string_view nameText, ShortNameRule rule)
{
    const auto pattern = CodePoints(patternText, Fold);
    const auto name = CodePoints(nameText, Fold);

    // "*.*" and "*" take every name, with or without a dot.
    const bool allStars = !pattern.empty() && [&] {
        for (UChar32 c : pattern) {
            if (c != '*' && c != '.') {
                return false;
            }
        }
        return pattern.front() == '*';
    }();
    if (allStars) {
        return true;
    }
    if (Match(pattern, 0, pattern.size(), name)) {
        return true;
    }
    if (rule == ShortNameRule::Off) {
        return false;
    }
    // "<base>.<ext>" with a three-character extension without wildcards: also take "<base>.<ext><more>".
    size_t dot = pattern.size();
    for (size_t i = pattern.size(); i-- > 0;) {
        if (pattern[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot == pattern.size() || pattern.size() - dot - 1 != 3) {
        return false;
    }
    for (size_t i = dot + 1; i < pattern.size(); ++i) {
        if (pattern[i] == '*' || pattern[i] == '?') {
            return false;
        }
    }
    auto extended = pattern;
    extended.push_back('*');
    return Match(extended, 0, extended.size(), name);
}

bool ListingOrderLess(std::string_view a, std::string_view b)
{
    const auto ua = CodePoints(a, Upper);
    const auto ub = CodePoints(b, Upper);
    if (ua != ub) {
        return ua < ub;
    }
    return a < b; // names that differ only in case keep a fixed order
}

} // namespace tarvello
