// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/word_route.h"
#include "support/temp_dir.h"
#include "support/word_documents.h"

#include <gtest/gtest.h>

namespace tarvello::join {
namespace {

using testing::TempDir;

// Builds little-endian UTF-16 bytes: the FF FE byte-order mark, then each input byte followed by a
// zero byte. For example, "ab" becomes FF FE 61 00 62 00. This suits only ASCII text, which is all
// the tests pass.
std::string Utf16Le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The marker counts in upper case, inside an HTML comment, and after an escaped copy of itself. So
// the search runs over the raw text rather than over parsed elements.
TEST(IsWordHtml, FindsTheMarkerWhereverItStandsAndInAnyLetterCase)
{
    TempDir dir;
    EXPECT_TRUE(IsWordHtml(dir.Write("word.htm", testing::WordPage("Letter", "navy"))));
    EXPECT_TRUE(IsWordHtml(dir.Write("capitals.htm", "<HTML><HEAD><META NAME=PROGID CONTENT=WORD.DOCUMENT></HEAD>")));
    EXPECT_TRUE(IsWordHtml(dir.Write("comment.htm", "<p>x</p><!-- <meta name=ProgId content=Word.Document> -->")));
    EXPECT_TRUE(IsWordHtml(dir.Write("body.txt", "<body>The text &lt;meta name=ProgId content=Word.Document> "
                                                 "and <meta name=ProgId content=Word.Document></body>")));
}

// Only the exact unquoted, single-spaced form is recognised. Quoted values, a doubled space, a
// closing slash or another ProgId value all give false.
TEST(IsWordHtml, OtherSpellingsOfTheSameElementDoNotCount)
{
    TempDir dir;
    EXPECT_FALSE(IsWordHtml(dir.Write("quoted.htm", R"(<meta name="ProgId" content="Word.Document">)")));
    EXPECT_FALSE(IsWordHtml(dir.Write("spaced.htm", "<meta  name=ProgId content=Word.Document>")));
    EXPECT_FALSE(IsWordHtml(dir.Write("closed.htm", "<meta name=ProgId content=Word.Document/>")));
    EXPECT_FALSE(IsWordHtml(dir.Write("other.htm", "<meta name=ProgId content=Excel.Sheet>")));
}

// Invalid UTF-8 bytes around the marker do not stop the match. One invalid byte inside the
// marker's text does stop it.
TEST(IsWordHtml, MalformedUtf8NeitherHidesNorMakesTheMarker)
{
    TempDir dir;
    EXPECT_TRUE(IsWordHtml(dir.Write("around.htm", "x\xFF\xE2\x82<meta name=ProgId content=Word.Document>\xC3")));
    EXPECT_FALSE(IsWordHtml(dir.Write("inside.htm", "<meta name=Prog\xFFId content=Word.Document>")));
}

TEST(IsWordHtml, ReadsUtf16WordFiles)
{
    TempDir dir;
    EXPECT_TRUE(IsWordHtml(dir.Write("utf16.htm", Utf16Le(testing::WordPage("Letter", "navy")))));
    EXPECT_FALSE(IsWordHtml(dir.Write("utf16-plain.htm", Utf16Le("<p>plain</p>"))));
}

// A missing file and an empty file both give false. A directory with an .htm name throws instead.
TEST(IsWordHtml, MissingAndEmptyFilesAreNotWordFiles)
{
    TempDir dir;
    EXPECT_FALSE(IsWordHtml(dir / "missing.htm"));
    EXPECT_FALSE(IsWordHtml(dir.Write("empty.htm", "")));
    EXPECT_THROW(IsWordHtml(dir.MakeDir("folder.htm")), std::runtime_error);
}

} // namespace
} // namespace tarvello::join
