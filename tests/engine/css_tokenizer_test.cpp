// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello::engine {
namespace {

// The tokens of a text, one word each: the type, and the value where a token has one.
std::string Tokens(std::string_view css)
{
    // The tokenizer runs over the prepared text, and CssTokenValue reads values back from that
    // same text, so text has to outlive every token.
    const std::string text = PrepareCss(css);
    CssTokenizer tokenizer(text);
    std::string out;
    for (CssToken token = tokenizer.Next(); token.type != CssTokenType::EndOfInput; token = tokenizer.Next()) {
        // The names are indexed by the token type's integer value, so their order must follow the
        // declaration order of CssTokenType. EndOfInput ends the loop and so needs no name.
        static const char* const names[] = {
            "ident",  "function",   "at",        "hash", "string", "bad-string", "url",    "bad-url", "delim",
            "number", "percentage", "dimension", "ws",   "CDO",    "CDC",        ":",      ";",       ",",
            "[",      "]",          "(",         ")",    "{",      "}",          "comment"};
        out += out.empty() ? "" : " ";
        out += names[static_cast<int>(token.type)];
        switch (token.type) {
        case CssTokenType::Ident:
        case CssTokenType::Function:
        case CssTokenType::AtKeyword:
        case CssTokenType::String:
        case CssTokenType::Url:
        case CssTokenType::Dimension:
            out += "(" + CssTokenValue(text, token) + ")";
            break;
        case CssTokenType::Hash:
            // idHash marks a hash that could serve as an id: "#a1" has it, while "#1a", "#-" and
            // "#-1" do not.
            out += std::string(token.idHash ? "(id " : "(") + CssTokenValue(text, token) + ")";
            break;
        case CssTokenType::Delim:
            out += std::string("(") + token.delim + ")";
            break;
        default:
            break;
        }
        // "!" marks a token closed only by the end of input, such as "url(abc" or an open comment.
        if (token.unterminated) {
            out += "!";
        }
    }
    return out;
}

TEST(CssTokenizer, UrlTokensAndFunctions)
{
    EXPECT_EQ(Tokens("url(  a.png  )"), "url(a.png)");
    // A quoted address turns url( into a function token followed by a string, rather than a url
    // token.
    EXPECT_EQ(Tokens("url( \"a b.png\" )"), "function(url) ws string(a b.png) ws )");
    EXPECT_EQ(Tokens("URL(a\\)b)"), "url(a)b)");
    // An unquoted url with a space or a quote inside becomes bad-url, which swallows everything up
    // to the closing ")".
    EXPECT_EQ(Tokens("url(a b) x"), "bad-url ws ident(x)");
    EXPECT_EQ(Tokens("url(a\"b) x"), "bad-url ws ident(x)");
    EXPECT_EQ(Tokens("url(a\\)b c\\) d) e"), "bad-url ws ident(e)"); // escaped ")" in the remnants
    EXPECT_EQ(Tokens("url(abc"), "url(abc)!");
    EXPECT_EQ(Tokens("u\\72l(x)"), "url(x)");
}

TEST(CssTokenizer, NumbersNamesAndDelims)
{
    // "1e" and "1e+" have no exponent digits, so "e" becomes the unit. The "+" of "1e+" is then a
    // delim of its own.
    EXPECT_EQ(Tokens("1e3 1e 1e+ +.5em -x --x -- -->"),
              "number ws dimension(e) ws dimension(e) delim(+) ws dimension(em) ws ident(-x) ws ident(--x) ws "
              "ident(--) ws CDC");
    // The escape \70 reads as "p", which makes the unit "px". "-." followed by a space is two
    // delims.
    EXPECT_EQ(Tokens("<!-- 1.5% 12\\70 x -. .5"), "CDO ws percentage ws dimension(px) ws delim(-) delim(.) ws number");
    EXPECT_EQ(Tokens("#1a #a1 #- #-1 # @-x @1"),
              "hash(1a) ws hash(id a1) ws hash(-) ws hash(-1) ws delim(#) ws at(-x) ws delim(@) number");
    EXPECT_EQ(Tokens("a/**/b /* open"), "ident(a) comment ident(b) ws comment!");
}

TEST(CssTokenizer, StringsAndEscapes)
{
    EXPECT_EQ(Tokens("'a\\\nb' \"c\nd"), "string(ab) ws bad-string ws ident(d)");
    EXPECT_EQ(Tokens("\"open"), "string(open)!");
    // A zero escape, one above U+10FFFF, and one naming a surrogate each become U+FFFD. The escape
    // \41 ends at the x, which is not a hex digit.
    EXPECT_EQ(Tokens("\\0 \\110000 \\D800 \\41x"), "ident(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                   "Ax)");
    EXPECT_EQ(Tokens("a\\"), "ident(a\xEF\xBF\xBD)"); // an escape at the end is U+FFFD
}

TEST(CssTokenizer, PreparationRepairsTheText)
{
    // CR LF, a lone CR and FF are each turned into a single LF.
    EXPECT_EQ(PrepareCss("a\r\nb\rc\fd"), "a\nb\nc\nd");
    EXPECT_EQ(PrepareCss(std::string("a\0b", 3)), "a\xEF\xBF\xBD"
                                                  "b");
    // The invalid byte 0xFF and the truncated sequence at the end each become one U+FFFD.
    EXPECT_EQ(PrepareCss("a\xFF\xC3"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Tokens(std::string("\"x\0\"", 4)), "string(x\xEF\xBF\xBD)");
}

TEST(CssTokenizer, SerializedNamesReadBackAsOneToken)
{
    // Names that start with a digit, a lone "-" or "-" followed by a digit, and names holding a
    // space, a quote or a newline all need escapes to be read back as one identifier.
    for (const std::string name : {"intro", "1st", "-2", "a b\"c", "--x", "é-1", "-", "a\nb"}) {
        std::string css;
        AppendCssIdentifier(css, name);
        // PrepareCss is not applied here, so the serialized text is tokenized exactly as it was
        // written.
        CssTokenizer tokenizer(css);
        const CssToken token = tokenizer.Next();
        EXPECT_EQ(token.type, CssTokenType::Ident) << css;
        EXPECT_EQ(CssTokenValue(css, token), name) << css;
        EXPECT_EQ(tokenizer.Next().type, CssTokenType::EndOfInput) << css;
        std::string string;
        AppendCssString(string, name);
        CssTokenizer strings(string);
        EXPECT_EQ(CssTokenValue(string, strings.Next()), name);
    }
}

} // namespace
} // namespace tarvello::engine
