// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/text_decoding.h"
#include "core/ascii.h"

#include "engine/unicode_text.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvello::engine {
namespace {

// Labels as browsers know them, each with the name of its encoding.
constexpr std::pair<std::string_view, std::string_view> Labels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"latin9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"latin5", "windows-1254"},
    {"l5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
};

// ICU's names for the encodings that ICU decodes for us.
constexpr std::pair<std::string_view, const char*> IcuNames[] = {
    {"IBM866", "ibm-866"},  {"ISO-8859-8-I", "ISO-8859-8"}, {"GBK", "GB18030"},        {"gb18030", "GB18030"},
    {"Big5", "Big5-HKSCS"}, {"Shift_JIS", "windows-31j"},   {"EUC-KR", "windows-949"},
};

// windows-1252 bytes 0x80 to 0x9F; every other byte is its own code point.
constexpr std::array<char16_t, 32> Windows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// HTML's ASCII white space: space, tab, LF, FF and CR. Vertical tab is not included.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// True when the prefix occurs at position at. Only the text side is lowered, so callers must pass
// the prefix in lower case. False when fewer than prefix.size() bytes remain after at.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size() || at > text.size()) {
        return false;
    }
    for (size_t k = 0; k < prefix.size(); ++k) {
        if (AsciiLower(text[at + k]) != prefix[k]) {
            return false;
        }
    }
    return true;
}

// Only A to Z and a to z count. Bytes at or above 0x80 never count, whatever encoding they belong
// to.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Pre-scanning stops as soon as it runs past the bytes it may look at.
struct EndOfInput {};

// Walks a fixed window of bytes looking for a <meta> that declares an encoding. One cursor, pos_,
// is shared by Run, Meta, GetAttribute and Value: Run skips comments and other markup and hands
// each <meta> to Meta, which reads its attributes through GetAttribute. A read past the window
// through At throws EndOfInput, which Run turns into an empty answer, so a tag cut off at the
// window's end declares nothing. pos_ is never reset, so each scan needs a new object.
class Prescanner {
public:
    // The window is the first min(size, 1024) bytes: a 300-byte page is scanned whole, a 5000-byte
    // one only up to byte 1024.
    explicit Prescanner(std::string_view bytes)
        : bytes_(bytes.substr(0, std::min<size_t>(bytes.size(), 1024)))
    {}

    std::string Run()
    {
        try {
            while (pos_ < bytes_.size()) {
                // The search for "-->" starts at the first dash, so "<!-->" ends itself: the close
                // is found at offset 2 and pos_ moves to offset 5. A comment that never closes
                // ends the scan with no answer.
                if (StartsWithNoCase(bytes_, pos_, "<!--")) {
                    const size_t end = bytes_.find("-->", pos_ + 2);
                    if (end == std::string_view::npos) {
                        return {};
                    }
                    pos_ = end + 3;
                } else if (StartsWithNoCase(bytes_, pos_, "<meta") && pos_ + 5 < bytes_.size() &&
                           (IsSpace(bytes_[pos_ + 5]) || bytes_[pos_ + 5] == '/')) {
                    // The byte after "<meta" must be white space or '/', so "<metadata" is handled
                    // as an ordinary tag below. pos_ now stands on that byte.
                    pos_ += 5;
                    std::string found = Meta();
                    // An empty answer leaves pos_ on the tag's '>'. The last branch steps over it
                    // on the next turn, and the scan goes on to later tags.
                    if (!found.empty()) {
                        return found;
                    }
                } else if (bytes_[pos_] == '<' && pos_ + 1 < bytes_.size() &&
                           (IsAsciiLetter(bytes_[pos_ + 1]) ||
                            (bytes_[pos_ + 1] == '/' && pos_ + 2 < bytes_.size() && IsAsciiLetter(bytes_[pos_ + 2])))) {
                    // For other tags whose name starts with a letter, the name is skipped. The
                    // attributes are then read and dropped, so a '>' inside a quoted value, as in
                    // title="a>b", does not end the tag early. GetAttribute returns false only on
                    // '>', so the increment below steps past it.
                    while (pos_ < bytes_.size() && !IsSpace(bytes_[pos_]) && bytes_[pos_] != '>') {
                        ++pos_;
                    }
                    std::string name;
                    std::string value;
                    while (GetAttribute(name, value)) {
                    }
                    ++pos_;
                } else if (StartsWithNoCase(bytes_, pos_, "<!") || StartsWithNoCase(bytes_, pos_, "</") ||
                           StartsWithNoCase(bytes_, pos_, "<?")) {
                    // "<!", "<?", and "</" not followed by a letter are skipped to the next '>'.
                    // The search starts after the two-character opener, and finding none ends the
                    // scan empty.
                    const size_t end = bytes_.find('>', pos_ + 2);
                    if (end == std::string_view::npos) {
                        return {};
                    }
                    pos_ = end + 1;
                } else {
                    // Any other byte, including a '<' that starts none of the above, is passed one
                    // at a time.
                    ++pos_;
                }
            }
        } catch (const EndOfInput&) {
        }
        // Reached at the end of the window, or when At threw EndOfInput partway through a tag.
        return {};
    }

private:
    // The only guarded read. GetAttribute and Value use it for every byte they examine, so running
    // off the window unwinds straight to Run.
    char At() const
    {
        if (pos_ >= bytes_.size()) {
            throw EndOfInput{};
        }
        return bytes_[pos_];
    }

    // Only the first attribute of each name counts. A charset attribute decides on its own, but a
    // charset taken from content counts only when http-equiv="content-type" is in the same tag, in
    // either order. Example: <meta http-equiv=Content-Type content="text/html; charset=KOI8-R">
    // gives "KOI8-R", while the same content without http-equiv gives empty.
    std::string Meta()
    {
        std::vector<std::string> seen;
        bool gotPragma = false;
        int needPragma = -1; // -1 unknown, 0 no, 1 yes
        std::string charset;
        std::string name;
        std::string value;
        while (GetAttribute(name, value)) {
            // Names arrive lowered, so CHARSET and charset are the same attribute.
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
                continue;
            }
            seen.push_back(name);
            if (name == "http-equiv") {
                // Value already lowered the text, so "Content-Type" matches as well.
                gotPragma = gotPragma || value == "content-type";
            } else if (name == "content") {
                if (charset.empty()) {
                    std::string extracted = EncodingFromContent(value);
                    if (!extracted.empty()) {
                        charset = EncodingForLabel(extracted);
                        needPragma = 1;
                    }
                }
            } else if (name == "charset") {
                // Replaces whatever content gave and drops the need for http-equiv. An unknown
                // label empties charset, yet still sets needPragma to 0.
                charset = EncodingForLabel(value);
                needPragma = 0;
            }
        }
        // -1 means neither a charset attribute nor a content value carrying a charset was seen, so
        // the tag declares nothing.
        if (needPragma == -1 || (needPragma == 1 && !gotPragma) || charset.empty()) {
            return {};
        }
        if (charset == "UTF-16BE" || charset == "UTF-16LE") {
            return "UTF-8";
        }
        // x-user-defined is replaced too, by windows-1252.
        if (charset == "x-user-defined") {
            return "windows-1252";
        }
        return charset;
    }

    // Finds the first "charset" (any case) that is followed, after optional white space, by '='. A
    // "charset" without '=' is passed over and the search goes on after it. The value is the text
    // between matching quotes, or the text up to white space or ';'. Example: "text/html; charset
    // = utf-8; x" gives "utf-8", and charset="utf-8 gives empty because the quote never closes.
    static std::string EncodingFromContent(std::string_view content)
    {
        size_t at = 0;
        for (;;) {
            size_t found = std::string_view::npos;
            for (size_t k = at; k + 7 <= content.size(); ++k) {
                if (StartsWithNoCase(content, k, "charset")) {
                    found = k;
                    break;
                }
            }
            if (found == std::string_view::npos) {
                return {};
            }
            at = found + 7;
            while (at < content.size() && IsSpace(content[at])) {
                ++at;
            }
            if (at >= content.size() || content[at] != '=') {
                continue;
            }
            ++at;
            while (at < content.size() && IsSpace(content[at])) {
                ++at;
            }
            // A '=' at the very end of the content yields nothing.
            if (at >= content.size()) {
                return {};
            }
            if (content[at] == '"' || content[at] == '\'') {
                const size_t close = content.find(content[at], at + 1);
                if (close == std::string_view::npos) {
                    return {};
                }
                return std::string(content.substr(at + 1, close - at - 1));
            }
            size_t end = at;
            while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') {
                ++end;
            }
            return std::string(content.substr(at, end - at));
        }
    }

    // The "get an attribute" steps; false when there is none.
    bool GetAttribute(std::string& name, std::string& value)
    {
        name.clear();
        value.clear();
        // White space and '/' before a name are skipped. A '>' there means the tag has no more
        // attributes, and pos_ is left on it.
        while (IsSpace(At()) || At() == '/') {
            ++pos_;
        }
        if (At() == '>') {
            return false;
        }
        for (;;) {
            const char c = At();
            // A '=' starts the value only once the name has a character. A leading '=' becomes
            // part of the name, so "=x" is an attribute named "=x".
            if (c == '=' && !name.empty()) {
                ++pos_;
                return Value(value);
            }
            // After white space a '=' still starts a value, as in "charset = x". Anything else
            // ends an attribute with no value and leaves pos_ on the next name.
            if (IsSpace(c)) {
                while (IsSpace(At())) {
                    ++pos_;
                }
                if (At() != '=') {
                    return true;
                }
                ++pos_;
                return Value(value);
            }
            // '/' or '>' ends a name with no value. pos_ stays on it for the next call.
            if (c == '/' || c == '>') {
                return true;
            }
            name += AsciiLower(c);
            ++pos_;
        }
    }

    // Values are lowered as they are read. A quoted value runs to the same quote mark and may hold
    // '>' or white space, and the cursor ends just after the closing quote. An unquoted value ends
    // at white space or '>', which is left in place. A '>' right after '=' gives an empty value.
    bool Value(std::string& value)
    {
        while (IsSpace(At())) {
            ++pos_;
        }
        const char first = At();
        if (first == '"' || first == '\'') {
            for (;;) {
                ++pos_;
                const char c = At();
                if (c == first) {
                    ++pos_;
                    return true;
                }
                value += AsciiLower(c);
            }
        }
        if (first == '>') {
            return true;
        }
        for (;;) {
            const char c = At();
            if (IsSpace(c) || c == '>') {
                return true;
            }
            value += AsciiLower(c);
            ++pos_;
        }
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// ASCII bytes are copied. Bytes 0x80 to 0x9F index the table, so 0x93 reads entry 0x13. Bytes 0xA0
// to 0xFF are the code points U+00A0 to U+00FF. This decoding never fails, so DecodeToUtf8 can
// fall back on it. The extra quarter in the reserve is only a size guess.
std::string DecodeWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            AppendUtf8(out, Windows1252High[b - 0x80]);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

// Bytes 0x80 to 0xFF map to U+F780 to U+F7FF. For example, 0xA9 becomes U+F780 + 0x29 = U+F7A9, so
// each byte maps to its own code point.
std::string DecodeUserDefined(std::string_view bytes)
{
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            AppendUtf8(out, 0xF780 + b - 0x80);
        }
    }
    return out;
}

// Opens the converter by its ICU name, converts the whole input to UTF-16 in one call, then to
// UTF-8. Throws runtime_error when ICU lacks the converter. The buffer holds twice the byte count
// plus 16 units; a conversion needing more reports a failure status and also throws.
std::string DecodeWithIcu(std::string_view bytes, const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(icuName, &status), &ucnv_close);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("The encoding ") + icuName + " is not available.");
    }
    std::u16string units(bytes.size() * 2 + 16, u'\0');
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("Cannot decode the text from ") + icuName + ".");
    }
    // length counts the units written; the spare zero units are dropped.
    units.resize(static_cast<size_t>(length));
    std::string out;
    out.reserve(units.size() * 2);
    for (size_t k = 0; k < units.size(); ++k) {
        char32_t unit = units[k];
        // A high surrogate followed by a low one is joined into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner goes to
        // AppendUtf8 as it is.
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
            units[k + 1] <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[k + 1] - 0xDC00);
            ++k;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

// Single-byte encodings of non-Latin scripts. The detector's confidence in them stays low even for long
// texts (KOI8-R Russian prose scores under 20), but a Latin page is never ranked first as one of them.
bool IsNonLatinSingleByte(const std::string& encoding)
{
    static constexpr std::string_view NonLatin[] = {
        "KOI8-R",       "KOI8-U",     "windows-1251", "ISO-8859-5",   "IBM866",     "x-mac-cyrillic", "ISO-8859-7",
        "windows-1253", "ISO-8859-8", "ISO-8859-8-I", "windows-1255", "ISO-8859-6", "windows-1256"};
    return std::find(std::begin(NonLatin), std::end(NonLatin), encoding) != std::end(NonLatin);
}

// The content detector's answer when it is sure enough to beat the windows-1252 default: its first
// candidate that browsers know, when that one is confident, or is a non-Latin single-byte encoding with
// some confidence. Only a byte-order mark or a declaration makes a page UTF-16, and UTF-8 was already
// ruled out by the validity test, so those answers are passed over.
std::string DetectedEncoding(std::string_view bytes)
{
    constexpr int32_t TrustedConfidence = 50;
    constexpr int32_t TrustedNonLatinConfidence = 15;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status)) {
        return {};
    }
    // ICU's input filter leaves out what lies inside markup tags when scoring, so the page's text
    // rather than its tag names is judged.
    ucsdet_enableInputFilter(detector.get(), true);
    // Only the first 64 KiB are scored, and a longer page is judged by that sample.
    const size_t sample = std::min<size_t>(bytes.size(), 64 * 1024);
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(sample), &status);
    int32_t count = 0;
    // ICU lists the candidates best first. The array belongs to the detector and is read before
    // the detector is closed.
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || matches == nullptr) {
        return {};
    }
    for (int32_t k = 0; k < count; ++k) {
        const int32_t confidence = ucsdet_getConfidence(matches[k], &status);
        const char* name = ucsdet_getName(matches[k], &status);
        if (U_FAILURE(status) || name == nullptr) {
            return {};
        }
        // ICU names go through the browser label table, so ICU's "ISO-8859-1" becomes
        // "windows-1252". A name the table lacks gives empty and is skipped.
        std::string encoding = EncodingForLabel(name);
        if (encoding.empty() || encoding == "UTF-16LE" || encoding == "UTF-16BE" || encoding == "UTF-8" ||
            encoding == "replacement") {
            continue;
        }
        // Only the first candidate left after the skips decides. KOI8-R at 18 is returned;
        // windows-1252 at 40 is not, and no lower candidate is tried after it.
        if (confidence >= TrustedConfidence ||
            (confidence >= TrustedNonLatinConfidence && IsNonLatinSingleByte(encoding))) {
            return encoding;
        }
        return {};
    }
    return {};
}

// True for empty input.
bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

} // namespace

// Trims HTML white space from both ends, lowers the label, then searches the table in order. For
// example, " Latin1\n" becomes "latin1" and gives "windows-1252". An empty or all-white-space
// label matches nothing and gives empty.
std::string EncodingForLabel(std::string_view label)
{
    while (!label.empty() && IsSpace(label.front())) {
        label.remove_prefix(1);
    }
    while (!label.empty() && IsSpace(label.back())) {
        label.remove_suffix(1);
    }
    const std::string lower = AsciiLowered(label);
    for (const auto& [known, encoding] : Labels) {
        if (known == lower) {
            return std::string(encoding);
        }
    }
    return {};
}

// A fresh Prescanner per call, so each call scans from byte 0.
std::string PrescanMetaCharset(std::string_view bytes)
{
    return Prescanner(bytes).Run();
}

std::string SniffEncoding(std::string_view bytes)
{
    // Byte-order marks are checked before the pre-scan, so a mark beats any <meta>.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return "UTF-8";
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return "UTF-16BE";
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return "UTF-16LE";
    }
    std::string declared = PrescanMetaCharset(bytes);
    if (!declared.empty()) {
        return declared;
    }
    // An ASCII-only page, empty ones included, is UTF-8 here. For such bytes, UTF-8 and
    // windows-1252 give the same text.
    if (IsAscii(bytes) || IsValidUtf8(bytes)) {
        return "UTF-8";
    }
    std::string detected = DetectedEncoding(bytes);
    return detected.empty() ? "windows-1252" : detected;
}

std::string DecodeFrom(std::string_view bytes, const std::string& encoding)
{
    // A UTF-8 mark is stripped whether the encoding came from the mark, a declaration or a caller.
    if (encoding == "UTF-8") {
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            bytes.remove_prefix(3);
        }
        return RepairUtf8(bytes);
    }
    if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
        const bool bigEndian = encoding == "UTF-16BE";
        // Only the mark of the named byte order is removed. A reversed mark stays and is decoded
        // as a character.
        if (bytes.starts_with(bigEndian ? "\xFE\xFF" : "\xFF\xFE")) {
            bytes.remove_prefix(2);
        }
        std::string text = Utf16ToUtf8(bytes, bigEndian);
        // The count is checked after the mark is removed: FF FE followed by 5 bytes leaves 5, an
        // odd count, so U+FFFD ends the text.
        if (bytes.size() % 2 != 0) {
            AppendUtf8(text, 0xFFFD); // a decoder ends a truncated last unit with U+FFFD
        }
        return text;
    }
    if (encoding == "windows-1252") {
        return DecodeWindows1252(bytes);
    }
    if (encoding == "x-user-defined") {
        return DecodeUserDefined(bytes);
    }
    if (encoding == "replacement") {
        // Any non-empty input becomes a single U+FFFD, however long it is; empty input stays
        // empty.
        return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
    }
    const char* icuName = nullptr;
    // The loop has no break. The names in IcuNames are distinct, so at most one entry matches.
    for (const auto& [name, icu] : IcuNames) {
        if (name == encoding) {
            icuName = icu;
        }
    }
    // An encoding without an entry is passed to ICU under its browser name, and DecodeWithIcu
    // throws if ICU cannot open it.
    if (icuName == nullptr) {
        icuName = encoding.c_str();
    }
    try {
        return DecodeWithIcu(bytes, icuName);
    } catch (const std::runtime_error&) {
        // Shift_JIS is first decoded as windows-31j. If that throws, plain Shift_JIS is tried
        // once, and a second failure propagates. Every other failure is rethrown.
        if (encoding == "Shift_JIS") {
            return DecodeWithIcu(bytes, "Shift_JIS");
        }
        throw;
    }
}

// A page whose <meta> declares UTF-8 misses the shortcut, even when its bytes are valid, and
// reaches the UTF-8 branch of DecodeFrom through SniffEncoding.
std::string DecodeToUtf8(std::string_view bytes)
{
    // The common case first, in one pass: no byte-order mark, no declaration, valid UTF-8.
    if (!bytes.starts_with("\xEF\xBB\xBF") && !bytes.starts_with("\xFE\xFF") && !bytes.starts_with("\xFF\xFE") &&
        PrescanMetaCharset(bytes).empty() && IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    const std::string encoding = SniffEncoding(bytes);
    try {
        // Only runtime_error is caught, and this includes a failed Shift_JIS retry.
        return DecodeFrom(bytes, encoding);
    } catch (const std::runtime_error&) {
        // An encoding this build cannot decode is read as a browser reads an undeclared page.
        return DecodeWindows1252(bytes);
    }
}

} // namespace tarvello::engine
