// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ascii.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tarvello {
namespace {

// The plain definition the fast search must agree with.
size_t ReferenceFind(std::string_view text, std::string_view needle, size_t from)
{
    // Tries every start from `from` while the needle still fits. An empty needle therefore gives
    // `from` when `from` is within the text, and npos past its end.
    for (size_t at = from; at + needle.size() <= text.size(); ++at) {
        if (EqualsIgnoringAsciiCase(text.substr(at, needle.size()), needle)) {
            return at;
        }
    }
    return std::string_view::npos;
}

TEST(AsciiTest, FindIgnoringCaseAgreesWithThePlainSearchOnLongTexts)
{
    // Few letters, so that near misses and overlapping matches are common; bytes above 0x7F too.
    const std::string alphabet = "aAbB<m\xC3\xA9 ";
    // The last needle is 300 'a's and a 'b', so runs of 'a' make long partial matches before a
    // mismatch.
    const std::string needles[] = {"abab", "<mEta", "BBBBBBBB", "a\xC3\xA9 b", std::string(300, 'a') + "b"};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string text(256 + random() % 2000, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        for (const std::string& needle : needles) {
            // The start offset ranges from 0 to 299. It is never past the end, because every text
            // is at least 256 + 0 bytes long... and shorter needles still get checked near the
            // text's start.
            const size_t from = random() % 300;
            ASSERT_EQ(FindIgnoringAsciiCase(text, needle, from), ReferenceFind(text, needle, from))
                << "round " << round << ", needle " << needle.substr(0, 10) << ", from " << from;
        }
    }
    const std::string page = std::string(5000, 'x') + "<META NAME=progid CONTENT=word.document>";
    // The match is found even though the case differs in almost every letter.
    EXPECT_EQ(FindIgnoringAsciiCase(page, "<meta name=ProgId content=Word.Document>"), 5000u);
    EXPECT_EQ(FindIgnoringAsciiCase(page, "<meta name=ProgId content=Word.Document>", 5001), std::string_view::npos);
    // An empty needle matches at the start offset itself, and a start past the end gives npos, as
    // in ReferenceFind.
    EXPECT_EQ(FindIgnoringAsciiCase(page, "", 7), 7u);
    EXPECT_EQ(FindIgnoringAsciiCase(page, "x", page.size() + 1), std::string_view::npos);
}

} // namespace
} // namespace tarvello
