// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as a part's style sheet (and, after the byte sequence "\n--\n", as the sheet
// that every @import of it brings in, which may import it again), scanned, settled against an earlier
// part and rewritten; then the same bytes as a style attribute. Whatever the input, every text written is
// UTF-8 without "</style", and leaves no block, string or comment open.

#include "engine/css_rewriter.h"
#include "engine/css_tokenizer.h"
#include "engine/unicode_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using tarvello::engine::CssTokenType;

void Check(const std::string& text)
{
    if (!tarvello::engine::IsValidUtf8(text)) {
        __builtin_trap();
    }
    // The search restarts one past each match, and the five bytes after "</" are lowercased for
    // ASCII only, so "</STYLE" and "</Style" trap as well.
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
        std::string name = text.substr(at + 2, 5);
        for (char& c : name) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (name == "style") {
            __builtin_trap();
        }
    }
    tarvello::engine::CssTokenizer tokenizer(text);
    // A stack of the closers still expected; a Function token opens a parenthesis just as "("
    // does.
    std::string open;
    for (auto token = tokenizer.Next(); token.type != CssTokenType::EndOfInput; token = tokenizer.Next()) {
        if (token.unterminated) {
            __builtin_trap();
        }
        switch (token.type) {
        case CssTokenType::Function:
        case CssTokenType::OpenParen:
            open += ')';
            break;
        case CssTokenType::OpenSquare:
            open += ']';
            break;
        case CssTokenType::OpenCurly:
            open += '}';
            break;
        case CssTokenType::CloseParen:
        case CssTokenType::CloseSquare:
        case CssTokenType::CloseCurly: {
            const char closer = token.type == CssTokenType::CloseParen    ? ')'
                                : token.type == CssTokenType::CloseSquare ? ']'
                                                                          : '}';
            // A closer that does not match the top of the stack is skipped; only what remains open
            // at the end traps.
            if (!open.empty() && open.back() == closer) {
                open.pop_back();
            }
            break;
        }
        default:
            break;
        }
    }
    if (!open.empty()) {
        __builtin_trap();
    }
}

tarvello::engine::CssRewriteSettings Settings(std::string_view imported, const std::string& anchor)
{
    tarvello::engine::CssRewriteSettings settings;
    settings.anchorId = anchor;
    // The renamed names include a space, both quote characters and a two-byte UTF-8 letter, which
    // the rewritten text must carry without breaking a string or the UTF-8 check.
    settings.idRenames = {{"a", "a-2"}, {"x y", "x\"y'2"}, {"1", "\xC3\xA9-2"}};
    settings.rewriteAddress = [](const tarvello::engine::CssAddress& address) -> std::optional<std::string> {
        // Addresses of even length are not rewritten; odd ones get text holding ")", both quotes,
        // a backslash and "</style>", which Check then requires to come out escaped.
        if (address.url.size() % 2 == 0) {
            return std::nullopt;
        }
        return "../moved/" + std::string(address.url) + ")\"'\\ </style>";
    };
    settings.loadImport =
        [imported](const tarvello::engine::CssAddress& address) -> std::optional<tarvello::engine::CssImportedSheet> {
        // An empty address, or one beginning with 'z', fails to load; any other import returns the
        // imported text, which can import again, up to maxImports of 64.
        if (address.url.empty() || address.url[0] == 'z') {
            return std::nullopt;
        }
        return tarvello::engine::CssImportedSheet{std::string(imported), "file:///b/", std::string(address.url)};
    };
    settings.report = [](const std::string&) {};
    settings.maxImports = 64;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t separator = input.find("\n--\n");
    const std::string_view sheet = input.substr(0, separator);
    // Without a separator the whole input is both the sheet and what it imports; with "a\n--\nb",
    // sheet is "a" and imported is "b".
    const std::string_view imported = separator == std::string_view::npos ? input : input.substr(separator + 4);

    tarvello::engine::CssNameRegistry registry;
    // Both parts share one registry, so part 2 settles its names against those of part 1; its
    // anchor holds a space and a quote, and its sheet is given the media "print".
    for (int part = 1; part <= 2; ++part) {
        tarvello::engine::CssRewriter rewriter(Settings(imported, part == 1 ? "p" : "part 2\""));
        const tarvello::engine::CssSheet css{sheet, "file:///a/", "a.css", part == 1 ? "" : "print"};
        rewriter.Scan(css);
        rewriter.SettleNames(registry, part);
        for (const std::string& text : rewriter.RewriteSheet(css)) {
            Check(text);
        }
        // The same bytes as a style attribute; the font family result is not checked, the call
        // only has to run.
        Check(rewriter.RewriteDeclarations(sheet, "file:///a/"));
        (void)rewriter.RewriteFontFamilies(sheet);
    }
    return 0;
}
