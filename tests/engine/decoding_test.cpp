// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/read_whole_file.h"
#include "engine/text_decoding.h"
#include "engine/unicode_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::engine {
namespace {

using testing::TempDir;

const std::string ShiftJisText =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\x82\xB1\x82\xEA\x82"
    "\xCD\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68\x82\xCC\x94\xBB\x92\xE8\x82\xF0\x8E\x8E\x82\xB7\x82\xBD\x82\xDF"
    "\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x81\x41\x83\x75\x83\x89\x83\x45\x83\x55\x82\xC6\x93\xAF\x82\xB6\x8C\x8B\x89"
    "\xCA\x82\xC9\x82\xC8\x82\xE9\x82\xB1\x82\xC6\x82\xF0\x8A\x6D\x82\xA9\x82\xDF\x82\xDC\x82\xB7\x81\x42";
const std::string ShiftJisAsUtf8 = "日本語のテキストです。これは文字コードの判定を試すための文章で、"
                                   "ブラウザと同じ結果になることを確かめます。";

TEST(EncodingLabels, AreReadAsBrowsersReadThem)
{
    // Labels match without regard to case or surrounding whitespace, and each maps to the name a
    // browser uses, so the Latin-1 and ASCII labels all give windows-1252; an unknown label gives
    // the empty string.
    EXPECT_EQ(EncodingForLabel("latin1"), "windows-1252");
    EXPECT_EQ(EncodingForLabel(" ISO-8859-1 "), "windows-1252");
    EXPECT_EQ(EncodingForLabel("ascii"), "windows-1252");
    EXPECT_EQ(EncodingForLabel("UTF8"), "UTF-8");
    EXPECT_EQ(EncodingForLabel("gb2312"), "GBK");
    EXPECT_EQ(EncodingForLabel("x-sjis"), "Shift_JIS");
    EXPECT_EQ(EncodingForLabel("no-such-thing"), "");
}

TEST(MetaPrescan, FindsTheDeclarationsBrowsersFind)
{
    EXPECT_EQ(PrescanMetaCharset("<html><head><meta charset=\"windows-1251\">"), "windows-1251");
    // The value after "charset=" in the content attribute is returned under its canonical name,
    // here in upper case.
    EXPECT_EQ(PrescanMetaCharset("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"), "KOI8-R");
    // Attribute names and the "charset" key match in any case, values may be single-quoted or
    // unquoted, and the order of the attributes does not matter.
    EXPECT_EQ(PrescanMetaCharset("<META CONTENT='text/html; CHARSET=Shift_JIS' HTTP-EQUIV=content-type>"), "Shift_JIS");
    // content without http-equiv does not count; a comment hides a declaration; UTF-16 means UTF-8.
    EXPECT_EQ(PrescanMetaCharset("<meta content=\"text/html; charset=koi8-r\">"), "");
    EXPECT_EQ(PrescanMetaCharset("<!-- <meta charset=koi8-r> --><p>"), "");
    EXPECT_EQ(PrescanMetaCharset("<meta charset=utf-16le>"), "UTF-8");
    // A "<" inside a quoted attribute value does not open a tag, so only the second meta counts.
    EXPECT_EQ(PrescanMetaCharset("<div title='<meta charset=koi8-r>'><meta charset=iso-8859-2>"), "ISO-8859-2");
    // Only the first 1024 bytes are looked at.
    EXPECT_EQ(PrescanMetaCharset(std::string(1100, ' ') + "<meta charset=koi8-r>"), "");
}

TEST(DecodeToUtf8, FollowsTheBrowserOrder)
{
    // Byte-order marks win and are removed.
    EXPECT_EQ(DecodeToUtf8("\xEF\xBB\xBF<p>\xC3\xA9"), "<p>\xC3\xA9");
    // A little-endian mark of 2 bytes plus four 2-byte code units gives the length 10; the
    // explicit length keeps the NUL bytes that a C string would stop at.
    EXPECT_EQ(DecodeToUtf8(std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10)), "<p>\xC3\xA9");
    // The same text big-endian, high byte first.
    EXPECT_EQ(DecodeToUtf8(std::string("\xFE\xFF\0<\0p\0>\0\xE9", 10)), "<p>\xC3\xA9");
    // A declaration beats the validity test.
    EXPECT_EQ(DecodeToUtf8("<meta charset=latin1><p>\x80\xE9"), "<meta charset=latin1><p>\xE2\x82\xAC\xC3\xA9");
    // A declared charset is used whether or not the bytes would pass as UTF-8.
    EXPECT_EQ(DecodeToUtf8("<meta charset=windows-1251>\xCF\xF0\xE8"), "<meta charset=windows-1251>При");
    // Valid UTF-8 stays as it is.
    EXPECT_EQ(DecodeToUtf8("<p>Grüße ✓"), "<p>Grüße ✓");
    // Undeclared legacy text: the detector when confident, else windows-1252, never U+FFFD.
    EXPECT_EQ(DecodeToUtf8("<p>" + ShiftJisText + "</p>"), "<p>" + ShiftJisAsUtf8 + "</p>");
    // KOI8-R text with no declaration that is not valid UTF-8, long enough for the detector to be
    // confident.
    const std::string koi8r = "<p>\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
                              "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB, \xC4\xC1 "
                              "\xD7\xD9\xD0\xC5\xCA \xDE\xC1\xC0. \xFB\xC9\xD2\xCF\xCB\xC1\xD1 "
                              "\xDC\xCC\xC5\xCB\xD4\xD2\xC9\xC6\xC9\xCB\xC1\xC3\xC9\xD1 \xC0\xD6\xCE\xD9\xC8 "
                              "\xC7\xD5\xC2\xC5\xD2\xCE\xC9\xCA \xC4\xC1\xD3\xD4 \xCD\xCF\xDD\xCE\xD9\xCA "
                              "\xD4\xCF\xCC\xDE\xCF\xCB \xD0\xCF\xC4\xDF\xA3\xCD\xD5 "
                              "\xD3\xC5\xCC\xD8\xD3\xCB\xCF\xC7\xCF \xC8\xCF\xDA\xD1\xCA\xD3\xD4\xD7\xC1.</p>";
    EXPECT_EQ(SniffEncoding(koi8r), "KOI8-R");
    // Only the start is compared: "<p>" is 3 bytes, each of the seven Cyrillic letters takes 2
    // bytes in UTF-8 and the space 1, so 3 + 14 + 1 = 18.
    EXPECT_EQ(DecodeToUtf8(koi8r).substr(0, 18), "<p>Съешь же");
    EXPECT_EQ(SniffEncoding("<p>Gr\xFC\xDF"
                            "e aus M\xFCnchen, sch\xF6ne Stra\xDF"
                            "e.</p>"),
              "windows-1252");
    // Too short to detect, so it falls back to windows-1252, where 0xE9 is U+00E9.
    EXPECT_EQ(DecodeToUtf8("caf\xE9"), "caf\xC3\xA9");
    // Bytes that windows-1252 leaves unassigned map to the control code points of the same value,
    // each written as two UTF-8 bytes, not to U+FFFD.
    EXPECT_EQ(DecodeToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    // Declared UTF-8 that is malformed gets U+FFFD, and NUL bytes are kept for the parser.
    EXPECT_EQ(DecodeToUtf8(std::string("<meta charset=utf-8>a\xFF\0b", 24)),
              std::string("<meta charset=utf-8>a\xEF\xBF\xBD\0b", 26));
}

TEST(RepairUtf8, ReplacesEachMaximalIllFormedPart)
{
    EXPECT_EQ(RepairUtf8("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A lead byte with only part of its continuation is one maximal ill-formed part, hence one
    // U+FFFD.
    EXPECT_EQ(RepairUtf8("\xE2\x82"), "\xEF\xBF\xBD");                                               // truncated
    // After 0xED only 0x80 to 0x9F may follow, so 0xA0 ends the sequence at once and each of the
    // three bytes becomes its own U+FFFD.
    EXPECT_EQ(RepairUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");                   // surrogate
    // 0xC0 can never start a sequence, so it and the stray 0xAF are two parts; the valid four-byte
    // sequence before them is kept.
    EXPECT_EQ(RepairUtf8("\xF0\x9F\x98\x80 \xC0\xAF"), "\xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD"); // overlong
    // U+10FFFF, the highest code point, is valid; the next value above it is not.
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
    // Long ASCII runs are checked a word at a time: a bad byte or a sequence cut off is found at any
    // place, and a sequence across a word's edge is read whole.
    for (size_t at = 0; at < 20; ++at) {
        std::string text(24, 'a');
        text[at] = '\xFF';
        EXPECT_FALSE(IsValidUtf8(text)) << at;
        EXPECT_EQ(RepairUtf8(text), text.substr(0, at) + "\xEF\xBF\xBD" + text.substr(at + 1)) << at;
        std::string valid(24, 'a');
        // The three-byte sequence starts at at and ends at at + 2, at most 21, inside the 24
        // bytes.
        valid.replace(at, 3, "\xE2\x82\xAC");
        EXPECT_TRUE(IsValidUtf8(valid)) << at;
        // Cutting after at + 2 bytes leaves the sequence one byte short, which must be found even
        // at the very end.
        EXPECT_FALSE(IsValidUtf8(valid.substr(0, at + 2))) << at;
    }
}

TEST(Utf16ToUtf8, PairsSurrogatesAndDropsAnOddByte)
{
    // With false the bytes are read low byte first: 0xD83D and 0xDE00 form a surrogate pair that
    // gives one four-byte sequence, and the odd fifth byte is dropped.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8\x00\xDE!", 5), false), "\xF0\x9F\x98\x80");
    // A high surrogate followed by "a" instead of a low surrogate becomes U+FFFD, and the "a" is
    // kept.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x00\xD8"
                                      "a\0",
                                      4),
                          false),
              "\xEF\xBF\xBD"
              "a");
}

TEST(ReadWholeFile, ReadsAsTheJobExpects)
{
    TempDir dir;
    // A missing file gives the empty string rather than an exception, unlike the failures in the
    // next test.
    EXPECT_EQ(ReadWholeFile(dir / "missing.htm"), "");
    // An empty file gives this fixed text, not an empty string.
    EXPECT_EQ(ReadWholeFile(dir.Write("empty.htm", "")), "empty file");
    // UTF-16 input comes back as UTF-8 with a UTF-8 byte-order mark in front.
    EXPECT_EQ(ReadWholeFile(dir.Write("utf16.htm", std::string("\xFF\xFEh\0i\0", 6))), "\xEF\xBB\xBFhi");
    // An 8-bit file that starts with 0xFE is read as UTF-16 too; its odd last byte is dropped.
    EXPECT_EQ(ReadWholeFile(dir.Write("fe.htm", std::string("\xFE\0a", 3))), "\xC3\xBE");
    EXPECT_EQ(ReadWholeFile(dir.Write("bom-only.htm", "\xFF\xFE")), "\xEF\xBB\xBF");
    // UTF-8 text is repaired, not reinterpreted: the valid sequence stays and the lone 0xE9
    // becomes U+FFFD.
    EXPECT_EQ(ReadWholeFile(dir.Write("utf8.htm", "<p>caf\xC3\xA9 \xE9</p>")), "<p>caf\xC3\xA9 \xEF\xBF\xBD</p>");
    EXPECT_EQ(ReadWholeFile(dir.Write("nul.htm", std::string("a\0b", 3))), std::string("a\0b", 3));
}

TEST(ReadWholeFile, FailsWithTheReasonForWhatCannotBeRead)
{
    TempDir dir;
    const std::string folder = dir.MakeDir("folder.htm");
    EXPECT_THROW(ReadWholeFile(folder), std::runtime_error);
    const std::string locked = dir.Write("locked.htm", "<p>x");
    ::chmod(locked.c_str(), 0);
    if (::geteuid() != 0) { // the superuser reads it anyway
        try {
            ReadWholeFile(locked);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            // The message carries the system's reason text for the failed open.
            EXPECT_NE(std::string(failure.what()).find("Permission denied"), std::string::npos) << failure.what();
        }
    }
}

} // namespace
} // namespace tarvello::engine
