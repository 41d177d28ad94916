// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvello {
namespace {

TEST(WildcardTest, StarsQuestionMarksAndCase)
{
    // Matching ignores case in both directions: an uppercase name fits a lowercase pattern, and
    // the reverse.
    EXPECT_TRUE(WildcardMatch("*.htm", "a.htm"));
    EXPECT_TRUE(WildcardMatch("*.htm", "A.HTM"));
    EXPECT_TRUE(WildcardMatch("*.txt", "A.TXT"));
    EXPECT_FALSE(WildcardMatch("*.htm", "a.txt"));
    EXPECT_TRUE(WildcardMatch("a?c.*", "abc.x"));
    EXPECT_FALSE(WildcardMatch("a?c.*", "ac.x"));
    EXPECT_TRUE(WildcardMatch("*.*", "README"));
    EXPECT_TRUE(WildcardMatch("*", ".hidden"));
    // Case folding also covers UTF-8 letters outside ASCII, both in the name before the extension
    // and in the pattern itself.
    EXPECT_TRUE(WildcardMatch("*.HTM", "\xC3\xA9t\xC3\xA9.htm"));
    EXPECT_TRUE(WildcardMatch("\xC3\x89*", "\xC3\xA9t\xC3\xA9.htm")); // É matches é
    // Without the short-name rule a pattern must cover the whole name, so the trailing "l" of
    // "html" stops the match.
    EXPECT_FALSE(WildcardMatch("*.htm", "a.html"));
}

TEST(WildcardTest, ThreeLetterExtensionsTakeLongerOnesOnlyWithTheRule)
{
    // With the rule on, only an extension of exactly three letters also takes longer ones that
    // begin with it. "ht" has two letters and "html" has four, so neither gains anything, and
    // "xhtml" does not begin with "htm".
    EXPECT_TRUE(WildcardMatch("*.htm", "a.html", ShortNameRule::On));
    EXPECT_TRUE(WildcardMatch("*.doc", "b.DOCX", ShortNameRule::On));
    EXPECT_FALSE(WildcardMatch("*.htm", "a.xhtml", ShortNameRule::On));
    EXPECT_FALSE(WildcardMatch("*.ht", "a.html", ShortNameRule::On));
    EXPECT_FALSE(WildcardMatch("*.html", "a.htmlx", ShortNameRule::On));
}

TEST(WildcardTest, ListingOrderIgnoresCase)
{
    std::vector<std::string> names{"b.htm", "C.htm", "a.htm", "_x.htm", "B.htm"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return ListingOrderLess(a, b); });
    // std::sort is not stable, yet the expected order is fixed, so ListingOrderLess must itself
    // separate names that differ only in case.
    EXPECT_EQ(names, (std::vector<std::string>{"a.htm", "B.htm", "b.htm", "C.htm", "_x.htm"}));
}

} // namespace
} // namespace tarvello
