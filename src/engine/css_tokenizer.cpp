// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_tokenizer.h"

#include "core/ascii.h"
#include "engine/unicode_text.h"

#include <cstdint>

namespace tarvello::engine {
namespace {

// Tokenizes CSS text the way the CSS Syntax Level 3 tokenizer does. It also prepares raw text for
// tokenizing, resolves the escapes in token values, and writes names and strings back as CSS.
// PrepareCss must run first: the helpers treat only LF as a line break, and they read the 0 that
// At returns as the end of the text, which is only sound when the text holds no NUL. Next looks at
// the byte at the shared position at_, hands the token to one of the Consume helpers, and each
// helper leaves at_ just past the token. Tokens hold only offsets into the text, so CssTokenValue
// and CssNameIs decode a value later, and only when it is needed.
bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a hex digit. OR-ing 0x20 lower-cases an ASCII letter, so 'C' (0x43) becomes 'c' (0x63)
// and gives 12.
int HexValue(unsigned char c)
{
    if (IsDigit(c)) {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// CR and FF are left out because preparation has already turned them into LF.
bool IsWhitespace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Every byte of a non-ASCII code point counts: prepared text is well-formed UTF-8, so such bytes only
// ever come in whole sequences.
bool IsIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsIdentChar(unsigned char c)
{
    return IsIdentStart(c) || IsDigit(c) || c == '-';
}

// These bytes make an unquoted url bad. Tab and LF are not among them: ConsumeUrl handles them as
// white space.
bool IsNonPrintable(unsigned char c)
{
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// Judges the length by the lead byte alone, so it relies on well-formed UTF-8: 0xC3 gives 2 and
// 0xE2 gives 3.
size_t Utf8Length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return 2;
}

} // namespace

// Rejects CR, FF and NUL in a single pass before it checks the encoding.
bool IsPreparedCss(std::string_view text)
{
    for (const char c : text) {
        if (c == '\r' || c == '\f' || c == '\0') {
            return false;
        }
    }
    return IsValidUtf8(text);
}

std::string PrepareCss(std::string_view text)
{
    // Text that needs no change is copied as it is, without building a second string.
    if (IsPreparedCss(text)) {
        return std::string(text);
    }
    // The encoding is repaired before the byte loop runs, so the loop only has to replace single
    // ASCII bytes.
    const std::string repaired = RepairUtf8(text);
    std::string prepared;
    prepared.reserve(repaired.size());
    for (size_t k = 0; k < repaired.size(); ++k) {
        const char c = repaired[k];
        if (c == '\r') {
            prepared += '\n';
            // A CR LF pair becomes a single LF, as in "a\r\nb" to "a\nb". Two CRs in a row, as in
            // "a\r\rb", give two LFs.
            if (k + 1 < repaired.size() && repaired[k + 1] == '\n') {
                ++k;
            }
        } else if (c == '\f') {
            prepared += '\n';
        } else if (c == '\0') {
            // The three UTF-8 bytes of U+FFFD.
            prepared += "\xEF\xBF\xBD";
        } else {
            prepared += c;
        }
    }
    return prepared;
}

// A backslash starts a valid escape only if some byte other than LF follows it. A backslash as the
// last byte does not.
bool CssTokenizer::ValidEscapeAt(size_t k) const
{
    return At(k) == '\\' && !AtEnd(k) && At(k + 1) != '\n';
}

// "-" starts an identifier only when an identifier byte, a second "-" or a valid escape follows
// it. So "--x" and "-a" start one, but "-5" and a lone "-" do not.
bool CssTokenizer::StartsIdentifierAt(size_t k) const
{
    if (AtEnd(k)) {
        return false;
    }
    const unsigned char c = At(k);
    if (c == '-') {
        const unsigned char second = At(k + 1);
        // At returns 0 past the end, and the AtEnd test keeps that 0 from passing as a byte.
        return (!AtEnd(k + 1) && (IsIdentStart(second) || second == '-')) || ValidEscapeAt(k + 1);
    }
    if (IsIdentStart(c)) {
        return true;
    }
    return ValidEscapeAt(k);
}

// "+.5" and "-3" start a number, but "+." and "-a" do not. Past the end, At gives 0, and 0 is
// never a digit.
bool CssTokenizer::StartsNumberAt(size_t k) const
{
    if (AtEnd(k)) {
        return false;
    }
    const unsigned char c = At(k);
    if (c == '+' || c == '-') {
        if (IsDigit(At(k + 1)) && !AtEnd(k + 1)) {
            return true;
        }
        return At(k + 1) == '.' && !AtEnd(k + 2) && IsDigit(At(k + 2));
    }
    if (c == '.') {
        return !AtEnd(k + 1) && IsDigit(At(k + 1));
    }
    return IsDigit(c);
}

// Takes up to six hex digits and one white space byte after them: "\41 x" skips "41 " and stops at
// "x". Any other escape covers one code point, cut off at the end of the text.
size_t CssTokenizer::SkipEscape(size_t k) const
{
    if (AtEnd(k)) {
        return k;
    }
    if (IsHexDigit(At(k))) {
        size_t digits = 0;
        while (digits < 6 && !AtEnd(k) && IsHexDigit(At(k))) {
            ++k;
            ++digits;
        }
        if (!AtEnd(k) && IsWhitespace(At(k))) {
            ++k;
        }
        return k;
    }
    const size_t length = Utf8Length(At(k));
    return k + length <= text_.size() ? k + length : text_.size();
}

// Sets escaped when an escape is found and never clears it. If no name byte is at k, k comes back
// unchanged.
size_t CssTokenizer::ConsumeName(size_t k, bool& escaped) const
{
    for (;;) {
        if (AtEnd(k)) {
            return k;
        }
        const unsigned char c = At(k);
        if (IsIdentChar(c)) {
            ++k;
        } else if (ValidEscapeAt(k)) {
            escaped = true;
            k = SkipEscape(k + 1);
        } else {
            return k;
        }
    }
}

// Only finds where the number and its unit end; it computes no numeric value. "1.5e+3px" gives a
// Dimension whose unit starts at "p". In "2.em" no digit follows the dot, so the result is the
// Number "2" and the "." becomes the next token.
void CssTokenizer::ConsumeNumeric(CssToken& token)
{
    size_t k = at_;
    if (At(k) == '+' || At(k) == '-') {
        ++k;
    }
    while (!AtEnd(k) && IsDigit(At(k))) {
        ++k;
    }
    if (At(k) == '.' && !AtEnd(k + 1) && IsDigit(At(k + 1))) {
        k += 2;
        while (!AtEnd(k) && IsDigit(At(k))) {
            ++k;
        }
    }
    if (At(k) == 'e' || At(k) == 'E') {
        const unsigned char next = At(k + 1);
        size_t digitsAt = 0;
        if (IsDigit(next)) {
            digitsAt = k + 1;
        } else if ((next == '+' || next == '-') && IsDigit(At(k + 2))) {
            digitsAt = k + 2;
        }
        // A digitsAt of 0 means there is no exponent. A real position is at least k + 1, so it can
        // never be 0.
        if (digitsAt != 0) {
            k = digitsAt;
            while (IsDigit(At(k))) {
                ++k;
            }
        }
    }
    // A name right after the digits makes a dimension, so "1e" is a Dimension with the unit "e".
    if (StartsIdentifierAt(k)) {
        token.type = CssTokenType::Dimension;
        token.valueBegin = k;
        k = ConsumeName(k, token.escaped);
        token.valueEnd = k;
    } else if (At(k) == '%' && !AtEnd(k)) {
        token.type = CssTokenType::Percentage;
        ++k;
    } else {
        token.type = CssTokenType::Number;
    }
    at_ = k;
}

void CssTokenizer::ConsumeIdentLike(CssToken& token)
{
    token.valueBegin = at_;
    size_t k = ConsumeName(at_, token.escaped);
    token.valueEnd = k;
    at_ = k;
    // At also gives 0 at the end, but the AtEnd test keeps an end of text from counting as a "(".
    if (At(k) != '(' || AtEnd(k)) {
        token.type = CssTokenType::Ident;
        return;
    }
    at_ = k + 1;
    token.type = CssTokenType::Function;
    // CssNameIs ignores case and resolves escapes, so "URL(" and "u\72l(" are also treated as a
    // url.
    if (!CssNameIs(text_, token, "url")) {
        return;
    }
    // "url(" directly followed (after white space) by a quote is a function; otherwise a url token.
    size_t look = at_;
    // Moves forward only while the next byte is also white space, so one white space byte is left.
    // In "url(   'a')" the scan stops at the last space: the Function token ends there and that
    // space becomes a Whitespace token.
    while (!AtEnd(look) && IsWhitespace(At(look)) && !AtEnd(look + 1) && IsWhitespace(At(look + 1))) {
        ++look;
    }
    at_ = look;
    const unsigned char first = At(look);
    const unsigned char second = At(look + 1);
    // With a quote, the function token stands and the string comes next as its own token. Without
    // one, ConsumeUrl takes over from at_ and skips the space that is left.
    if ((!AtEnd(look) && (first == '"' || first == '\'')) ||
        (!AtEnd(look + 1) && IsWhitespace(first) && (second == '"' || second == '\''))) {
        return;
    }
    ConsumeUrl(token);
}

// The value lies between the quotes. If the text ends first, the token is marked unterminated and
// still keeps its text.
void CssTokenizer::ConsumeString(CssToken& token, char quote)
{
    size_t k = at_ + 1;
    token.valueBegin = k;
    token.type = CssTokenType::String;
    for (;;) {
        if (AtEnd(k)) {
            token.valueEnd = k;
            token.unterminated = true;
            break;
        }
        const unsigned char c = At(k);
        if (c == static_cast<unsigned char>(quote)) {
            token.valueEnd = k;
            ++k;
            break;
        }
        if (c == '\n') {
            // The LF is not consumed, so the next call to Next returns it as white space.
            token.type = CssTokenType::BadString; // the line break is not part of it
            token.valueEnd = k;
            break;
        }
        if (c == '\\') {
            token.escaped = true;
            if (AtEnd(k + 1)) {
                ++k;
            } else if (At(k + 1) == '\n') {
                k += 2;
            } else {
                k = SkipEscape(k + 1);
            }
            continue;
        }
        ++k;
    }
    at_ = k;
}

// The value leaves out white space on either side: "url( a.png )" gives a Url token with the value
// "a.png".
void CssTokenizer::ConsumeUrl(CssToken& token)
{
    token.type = CssTokenType::Url;
    size_t k = at_;
    while (!AtEnd(k) && IsWhitespace(At(k))) {
        ++k;
    }
    token.valueBegin = k;
    token.valueEnd = k;
    for (;;) {
        if (AtEnd(k)) {
            token.valueEnd = k;
            token.unterminated = true;
            break;
        }
        const unsigned char c = At(k);
        if (c == ')') {
            token.valueEnd = k;
            ++k;
            break;
        }
        if (IsWhitespace(c)) {
            token.valueEnd = k;
            while (!AtEnd(k) && IsWhitespace(At(k))) {
                ++k;
            }
            if (AtEnd(k)) {
                token.unterminated = true;
                break;
            }
            // White space inside the url is allowed only right before ")". "url(a b)" becomes a
            // BadUrl.
            if (At(k) == ')') {
                ++k;
                break;
            }
            token.type = CssTokenType::BadUrl;
        } else if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
            token.type = CssTokenType::BadUrl;
        } else if (c == '\\') {
            if (ValidEscapeAt(k)) {
                token.escaped = true;
                k = SkipEscape(k + 1);
                continue;
            }
            token.type = CssTokenType::BadUrl;
        } else {
            ++k;
            continue;
        }
        // The remnants of a bad url: up to and with the next ")" that is not escaped.
        token.valueEnd = k;
        while (!AtEnd(k) && At(k) != ')') {
            k = ValidEscapeAt(k) ? SkipEscape(k + 1) : k + 1;
        }
        if (AtEnd(k)) {
            token.unterminated = true;
        } else {
            ++k;
        }
        break;
    }
    at_ = k;
}

CssToken CssTokenizer::Next()
{
    CssToken token;
    token.begin = at_;
    // At the end, the token keeps its EndOfInput type and begin equals end. Every further call
    // returns the same token.
    if (AtEnd(at_)) {
        token.end = at_;
        return token;
    }
    const unsigned char c = At(at_);
    auto single = [&](CssTokenType type) {
        token.type = type;
        ++at_;
    };
    // A comment that is never closed runs to the end of the text and is marked unterminated.
    if (c == '/' && At(at_ + 1) == '*' && !AtEnd(at_ + 1)) {
        token.type = CssTokenType::Comment;
        const size_t close = text_.find("*/", at_ + 2);
        if (close == std::string_view::npos) {
            at_ = text_.size();
            token.unterminated = true;
        } else {
            at_ = close + 2;
        }
    } else if (IsWhitespace(c)) {
        token.type = CssTokenType::Whitespace;
        while (!AtEnd(at_) && IsWhitespace(At(at_))) {
            ++at_;
        }
    } else if (c == '"' || c == '\'') {
        ConsumeString(token, static_cast<char>(c));
    } else if (c == '#') {
        // "#1a" is a Hash, but its idHash is false because "1" cannot start an identifier. A lone
        // "#" or "# " is a Delim.
        if ((!AtEnd(at_ + 1) && IsIdentChar(At(at_ + 1))) || ValidEscapeAt(at_ + 1)) {
            token.type = CssTokenType::Hash;
            token.idHash = StartsIdentifierAt(at_ + 1);
            token.valueBegin = at_ + 1;
            at_ = ConsumeName(at_ + 1, token.escaped);
            token.valueEnd = at_;
        } else {
            token.type = CssTokenType::Delim;
            token.delim = '#';
            ++at_;
        }
    } else if (c == '(') {
        single(CssTokenType::OpenParen);
    } else if (c == ')') {
        single(CssTokenType::CloseParen);
    } else if (c == '[') {
        single(CssTokenType::OpenSquare);
    } else if (c == ']') {
        single(CssTokenType::CloseSquare);
    } else if (c == '{') {
        single(CssTokenType::OpenCurly);
    } else if (c == '}') {
        single(CssTokenType::CloseCurly);
    } else if (c == ',') {
        single(CssTokenType::Comma);
    } else if (c == ':') {
        single(CssTokenType::Colon);
    } else if (c == ';') {
        single(CssTokenType::Semicolon);
    } else if (IsDigit(c) || ((c == '+' || c == '.') && StartsNumberAt(at_))) {
        ConsumeNumeric(token);
    } else if (c == '-') {
        if (StartsNumberAt(at_)) {
            ConsumeNumeric(token);
        } else if (At(at_ + 1) == '-' && At(at_ + 2) == '>' && !AtEnd(at_ + 2)) {
            token.type = CssTokenType::Cdc;
            at_ += 3;
        } else if (StartsIdentifierAt(at_)) {
            ConsumeIdentLike(token);
        } else {
            token.type = CssTokenType::Delim;
            token.delim = '-';
            ++at_;
        }
    } else if (c == '<' && text_.substr(at_ + 1, 3) == "!--") {
        token.type = CssTokenType::Cdo;
        at_ += 4;
    } else if (c == '@' && StartsIdentifierAt(at_ + 1)) {
        token.type = CssTokenType::AtKeyword;
        token.valueBegin = at_ + 1;
        at_ = ConsumeName(at_ + 1, token.escaped);
        token.valueEnd = at_;
    } else if (IsIdentStart(c) || (c == '\\' && ValidEscapeAt(at_))) {
        ConsumeIdentLike(token);
    } else {
        token.type = CssTokenType::Delim;
        token.delim = static_cast<char>(c);
        ++at_;
    }
    token.end = at_;
    return token;
}

std::string CssTokenValue(std::string_view text, const CssToken& token)
{
    const std::string_view raw = text.substr(token.valueBegin, token.valueEnd - token.valueBegin);
    // Values without escapes are copied straight from the text.
    if (!token.escaped) {
        return std::string(raw);
    }
    const bool inString = token.type == CssTokenType::String || token.type == CssTokenType::BadString;
    std::string value;
    value.reserve(raw.size());
    for (size_t k = 0; k < raw.size();) {
        if (raw[k] != '\\') {
            value += raw[k++];
            continue;
        }
        ++k;
        if (k >= raw.size()) {
            // A backslash at the very end gives U+FFFD outside a string. Inside a string it is
            // dropped.
            if (!inString) {
                value += "\xEF\xBF\xBD";
            }
            break;
        }
        const auto c = static_cast<unsigned char>(raw[k]);
        if (c == '\n') {
            ++k; // an escaped line break continues a string
        } else if (IsHexDigit(c)) {
            uint32_t codePoint = 0;
            size_t digits = 0;
            while (digits < 6 && k < raw.size() && IsHexDigit(static_cast<unsigned char>(raw[k]))) {
                codePoint = codePoint * 16 + static_cast<uint32_t>(HexValue(static_cast<unsigned char>(raw[k])));
                ++k;
                ++digits;
            }
            if (k < raw.size() && IsWhitespace(static_cast<unsigned char>(raw[k]))) {
                ++k;
            }
            // Hex escapes are decoded as code points: "\41 B" gives "AB". A zero code point gives
            // U+FFFD.
            AppendUtf8(value, codePoint == 0 ? 0xFFFD : codePoint);
        } else {
            const size_t length = Utf8Length(c);
            value.append(raw.substr(k, length));
            k += length;
        }
    }
    return value;
}

// Decodes the value only when it holds an escape. Then it lower-cases the value byte by byte, so
// lowerCaseName must already be in lower case.
bool CssNameIs(std::string_view text, const CssToken& token, std::string_view lowerCaseName)
{
    if (token.type != CssTokenType::Ident && token.type != CssTokenType::Function &&
        token.type != CssTokenType::AtKeyword) {
        return false;
    }
    std::string decoded;
    std::string_view value = text.substr(token.valueBegin, token.valueEnd - token.valueBegin);
    if (token.escaped) {
        decoded = CssTokenValue(text, token);
        value = decoded;
    }
    if (value.size() != lowerCaseName.size()) {
        return false;
    }
    for (size_t k = 0; k < value.size(); ++k) {
        if (AsciiLower(value[k]) != lowerCaseName[k]) {
            return false;
        }
    }
    return true;
}

void AppendCssIdentifier(std::string& out, std::string_view name)
{
    static constexpr char Hex[] = "0123456789abcdef";
    // The space after the hex digits ends the escape, so a hex digit that follows it is not read
    // as part of it: LF becomes "\a ".
    auto appendCodeEscape = [&](unsigned char c) {
        out += '\\';
        if (c >= 16) {
            out += Hex[c >> 4];
        }
        out += Hex[c & 15];
        out += ' ';
    };
    // A lone "-" would read back as a Delim, so it is escaped.
    if (name == "-") {
        out += "\\-";
        return;
    }
    for (size_t k = 0; k < name.size(); ++k) {
        const auto c = static_cast<unsigned char>(name[k]);
        if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else if ((c >= 0x01 && c <= 0x1F) || c == 0x7F || (IsDigit(c) && (k == 0 || (k == 1 && name[0] == '-')))) {
            appendCodeEscape(c); // controls, and a digit where a name may not start with one
        } else if (c >= 0x80 || c == '-' || c == '_' || IsDigit(c) || (c >= 'a' && c <= 'z') ||
                   (c >= 'A' && c <= 'Z')) {
            out += static_cast<char>(c);
        } else {
            // Any other ASCII byte is escaped with a backslash, as in "a.b" to "a\.b".
            out += '\\';
            out += static_cast<char>(c);
        }
    }
}

// Only '"', backslash and control bytes are escaped; single quotes and non-ASCII bytes are copied
// as they are. Control bytes are written as hex with a space after them, the same way as in
// AppendCssIdentifier.
void AppendCssString(std::string& out, std::string_view value)
{
    out += '"';
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) {
            out += "\xEF\xBF\xBD";
        } else if ((c >= 0x01 && c <= 0x1F) || c == 0x7F) {
            static constexpr char Hex[] = "0123456789abcdef";
            out += '\\';
            if (c >= 16) {
                out += Hex[c >> 4];
            }
            out += Hex[c & 15];
            out += ' ';
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    out += '"';
}

} // namespace tarvello::engine
