// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvello::engine {

enum class CssTokenType {
    Ident,
    Function, // an identifier directly followed by "("; the "(" belongs to the token
    AtKeyword,
    Hash,
    String,
    BadString,
    Url, // url(...) written without quotes
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    OpenSquare,
    CloseSquare,
    OpenParen,
    CloseParen,
    OpenCurly,
    CloseCurly,
    Comment, // not a token of the standard (its tokenizer drops comments); kept so that text can be copied
    EndOfInput,
};

// One token: where it lies in the text, and where its value lies. The value is the name of an ident,
// function (without "("), at-keyword (without "@") or hash (without "#"), the content of a string, the
// address of a url token (without "url(", ")" and surrounding white space), or the unit of a dimension
// (whose number then ends at valueBegin). Escapes in the value are not yet resolved: see CssTokenValue.
struct CssToken {
    CssTokenType type = CssTokenType::EndOfInput;
    size_t begin = 0;
    size_t end = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    bool escaped = false; // the value's text holds a backslash escape
    bool idHash = false;  // a hash whose value would start an identifier (the standard's type "id")
    char delim = 0;       // the character of a delim token (always ASCII)
    // The string's closing quote is missing, or a comment's "*/" (the text ended first).
    bool unterminated = false;
};

// The text as the CSS Syntax standard's preprocessing leaves it: CR LF, CR and FF become LF, NUL and
// malformed UTF-8 become U+FFFD. Text that needs none of it comes back as it is.
std::string PrepareCss(std::string_view text);

// True when PrepareCss would give the text back as it is.
bool IsPreparedCss(std::string_view text);

// Splits prepared text (see PrepareCss) into tokens exactly as the CSS Syntax Level 3 tokenizer does,
// with comments as tokens of their own. Linear in the text's length; any input ends in EndOfInput.
// Copying a tokenizer copies its position, so a copy can look ahead.
class CssTokenizer {
public:
    explicit CssTokenizer(std::string_view preparedText, size_t position = 0)
        : text_(preparedText)
        , at_(position)
    {}

    CssToken Next();
    size_t Position() const { return at_; }
    std::string_view Text() const { return text_; }

private:
    unsigned char At(size_t k) const { return k < text_.size() ? static_cast<unsigned char>(text_[k]) : 0; }
    bool AtEnd(size_t k) const { return k >= text_.size(); }
    bool ValidEscapeAt(size_t k) const;
    bool StartsIdentifierAt(size_t k) const;
    bool StartsNumberAt(size_t k) const;
    size_t SkipEscape(size_t k) const; // k is just past the backslash
    size_t ConsumeName(size_t k, bool& escaped) const;
    void ConsumeNumeric(CssToken& token);
    void ConsumeIdentLike(CssToken& token);
    void ConsumeString(CssToken& token, char quote);
    void ConsumeUrl(CssToken& token);

    std::string_view text_;
    size_t at_ = 0;
};

// The value of a token with its escapes resolved (a string's escaped line breaks removed).
std::string CssTokenValue(std::string_view preparedText, const CssToken& token);

// True for ident, function and at-keyword tokens whose value matches name, ignoring ASCII letter case
// (name in lower case).
bool CssNameIs(std::string_view preparedText, const CssToken& token, std::string_view lowerCaseName);

// Appends a name so that it reads back as one ident token of that value (the standard's "serialize an
// identifier").
void AppendCssIdentifier(std::string& out, std::string_view name);

// Appends a value as a double-quoted string token (the standard's "serialize a string").
void AppendCssString(std::string& out, std::string_view value);

} // namespace tarvello::engine
