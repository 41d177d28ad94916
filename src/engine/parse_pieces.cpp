// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/parse_pieces.h"

#include "core/ascii.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace tarvello::engine::pieces {
namespace {

// How long one piece of input may keep the parser busy before the pieces get smaller.
constexpr auto PieceBudget = std::chrono::milliseconds(50);
constexpr size_t FirstPiece = 16 * 1024;
// At most this many tags in one piece: deep nesting makes each tag slower, and a piece that goes from
// shallow to deep within itself would otherwise run far past its budget.
constexpr size_t MostTagsPerPiece = 32 * 1024;
constexpr size_t SmallestPiece = 256;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True when "<" at b opens a tag, and what lies between the previous "<" (after "from") and b is one
// complete tag followed by text without "&".
bool SafeBoundary(std::string_view text, size_t from, size_t b)
{
    auto opensTag = [&](size_t lt) {
        return lt + 2 < text.size() && (IsLetter(text[lt + 1]) || (text[lt + 1] == '/' && IsLetter(text[lt + 2])));
    };
    if (b <= from || b >= text.size() || text[b] != '<' || !opensTag(b)) {
        return false;
    }
    const size_t previous = text.rfind('<', b - 1);
    if (previous == std::string_view::npos || previous < from || !opensTag(previous)) {
        return false;
    }
    const size_t close = text.rfind('>', b - 1);
    if (close == std::string_view::npos || close < previous) {
        return false;
    }
    // Only the text up to b is looked at, so that finding a boundary never costs more than the piece.
    return text.substr(close, b - close).find('&') == std::string_view::npos;
}

std::string Lower(std::string_view text)
{
    return AsciiLowered(text);
}

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Public identifier prefixes that put a document in quirks mode, lower-cased.
constexpr std::array<std::string_view, 55> QuirksPublicPrefixes = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

// The document mode that a doctype gives, as the HTML Standard's "initial" insertion mode decides it.
QuirksMode ModeForDoctype(const myhtml_tree_doctype_t& doctype)
{
    const std::string name = Lower(doctype.attr_name == nullptr ? "" : doctype.attr_name);
    const bool hasPublic = doctype.attr_public != nullptr;
    // The library keeps a missing system identifier as an empty one; an explicitly empty one is rare.
    const bool hasSystem = doctype.attr_system != nullptr && doctype.attr_system[0] != '\0';
    const std::string publicId = Lower(hasPublic ? doctype.attr_public : "");
    const std::string systemId = Lower(hasSystem ? doctype.attr_system : "");
    if (name != "html" || publicId == "-//w3o//dtd w3 html strict 3.0//en//" ||
        publicId == "-/w3c/dtd html 4.0 transitional/en" || publicId == "html" ||
        systemId == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd") {
        return QuirksMode::Quirks;
    }
    for (const auto prefix : QuirksPublicPrefixes) {
        if (StartsWith(publicId, prefix)) {
            return QuirksMode::Quirks;
        }
    }
    const bool html401 = StartsWith(publicId, "-//w3c//dtd html 4.01 frameset//") ||
                         StartsWith(publicId, "-//w3c//dtd html 4.01 transitional//");
    if (html401 && !hasSystem) {
        return QuirksMode::Quirks;
    }
    if (html401 || StartsWith(publicId, "-//w3c//dtd xhtml 1.0 frameset//") ||
        StartsWith(publicId, "-//w3c//dtd xhtml 1.0 transitional//")) {
        return QuirksMode::LimitedQuirks;
    }
    return QuirksMode::NoQuirks;
}

int Strength(myhtml_tree_compat_mode mode)
{
    return mode == MyHTML_TREE_COMPAT_MODE_QUIRKS ? 2 : mode == MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS ? 1 : 0;
}

void* AfterToken(myhtml_tree_t* tree, myhtml_token_node_t* token, void* context)
{
    auto* watch = static_cast<DoctypeWatch*>(context);
    if (watch->settled) {
        return context;
    }
    if (!watch->seen && token->tag_id != MyHTML_TAG__DOCTYPE && token->tag_id != MyHTML_TAG__COMMENT &&
        token->tag_id != MyHTML_TAG__TEXT) {
        // An element came first: there is no doctype to look at, and the library's own decision stands.
        watch->settled = true;
    } else if (watch->seen) {
        const myhtml_tree_compat_mode ours = ToCompat(ModeForDoctype(tree->doctype));
        if (Strength(ours) > Strength(tree->compat_mode)) {
            tree->compat_mode = ours;
        }
        watch->settled = true;
    } else if (token->tag_id == MyHTML_TAG__DOCTYPE) {
        watch->seen = true;
    }
    if (watch->settled) {
        myhtml_callback_after_token_done_set(tree, nullptr, nullptr); // no cost for the remaining tokens
    }
    return context;
}

// Source text as raw text: line breaks normalized, NUL replaced by U+FFFD.
std::string RawText(std::string_view raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t k = 0; k < raw.size(); ++k) {
        const char c = raw[k];
        if (c == '\r') {
            text += '\n';
            if (k + 1 < raw.size() && raw[k + 1] == '\n') {
                ++k;
            }
        } else if (c == '\0') {
            text += "\xEF\xBF\xBD";
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

void Check(mystatus_t status)
{
    if (status != MyHTML_STATUS_OK) {
        throw std::runtime_error("The HTML parser failed (status " + std::to_string(status) + ").");
    }
}

size_t FindNoCase(std::string_view text, std::string_view lowerNeedle)
{
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.size() - at >= lowerNeedle.size()) {
            bool same = true;
            for (size_t k = 0; k < lowerNeedle.size() && same; ++k) {
                same = AsciiLower(text[at + k]) == lowerNeedle[k];
            }
            if (same) {
                return at;
            }
        }
    }
    return text.size();
}

size_t PieceEnd(std::string_view text, size_t at, size_t piece, bool final)
{
    if (final && text.size() - at <= piece) {
        return text.size();
    }
    const size_t last = std::min(text.size(), at + piece);
    for (size_t b = text.rfind('<', last); b != std::string_view::npos && b > at;
         b = b == 0 ? std::string_view::npos : text.rfind('<', b - 1)) {
        if (SafeBoundary(text, at, b)) {
            return b;
        }
    }
    for (size_t b = text.find('<', at + piece); b != std::string_view::npos; b = text.find('<', b + 1)) {
        if (SafeBoundary(text, at, b)) {
            return b;
        }
    }
    return final ? text.size() : std::string_view::npos;
}

size_t TagLimitedSize(std::string_view text, size_t at, size_t piece)
{
    const size_t end = std::min(text.size(), at + piece);
    if (static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                       text.begin() + static_cast<std::ptrdiff_t>(end), '<')) <= MostTagsPerPiece) {
        return piece;
    }
    size_t position = at;
    for (size_t tags = 0; tags < MostTagsPerPiece; ++tags) {
        const void* found = std::memchr(text.data() + position, '<', end - position);
        if (found == nullptr) {
            return piece;
        }
        position = static_cast<size_t>(static_cast<const char*>(found) - text.data()) + 1;
        if (position >= end) {
            return piece;
        }
    }
    return std::max<size_t>(1, position - at);
}

PieceSizer::PieceSizer(size_t fixed, size_t largest)
    : size_(fixed != 0 ? fixed : std::min(FirstPiece, largest))
    , largest_(std::max(largest, SmallestPiece))
    , fixed_(fixed != 0)
{}

void PieceSizer::Took(std::chrono::steady_clock::duration took)
{
    if (fixed_) {
        return;
    }
    if (took > PieceBudget) {
        size_ = std::max(SmallestPiece, size_ / 4);
    } else if (took < PieceBudget / 4) {
        size_ = std::min(largest_, size_ * 2);
    }
}

void NulRunCollapser::Collapse(std::string& text)
{
    if (!afterNul_ && text.find(std::string_view("\0\0", 2)) == std::string::npos) {
        afterNul_ = !text.empty() && text.back() == '\0';
        return;
    }
    size_t out = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\0' && (out > 0 ? text[out - 1] == '\0' : afterNul_)) {
            continue;
        }
        text[out++] = text[k];
    }
    text.resize(out);
    if (!text.empty()) {
        afterNul_ = text.back() == '\0';
    }
}

void ForgetFinishedInput(myhtml_tree_t* tree)
{
    const myhtml_token_node_t* token = tree->current_token_node;
    if (tree->state != MyHTML_TOKENIZER_STATE_DATA || token == nullptr || tree->incoming_buf_first == nullptr) {
        return; // inside a tag or raw text: the token may go back further
    }
    mycore_incoming_buffer_t* first = mycore_incoming_buffer_find_by_position(
        tree->incoming_buf_first, std::min(token->raw_begin, token->element_begin));
    if (first != nullptr) {
        tree->incoming_buf_first = first;
    }
}

// When the input ends inside a tag ("<p>x<sp", "<a href=x"), the standard drops that tag. The library does
// so only when the input ends inside a quoted attribute value; elsewhere it makes text of the tag's name
// (copying overlapping memory doing it) or keeps the tag. So the tokenizer is put in that one state where
// it ends right.
void DropUnfinishedTag(myhtml_tree_t* tree)
{
    if (tree->state == MyHTML_TOKENIZER_STATE_TAG_OPEN) {
        // The input ends in a "<" that could have opened a tag: the standard makes it text. The library
        // mangles the text before it instead; one more character that cannot start a tag name makes it emit
        // the "<" as text, and a NUL is one that the tree then ignores.
        Check(myhtml_parse_chunk(tree, "\0", 1));
        return;
    }
    // An end tag the input ends in ("<script></script ") the library already drops.
    if (tree->current_token_node == nullptr || (tree->current_token_node->type & MyHTML_TOKEN_TYPE_CLOSE) != 0) {
        return;
    }
    switch (tree->state) {
    case MyHTML_TOKENIZER_STATE_TAG_NAME:
    case MyHTML_TOKENIZER_STATE_BEFORE_ATTRIBUTE_NAME:
    case MyHTML_TOKENIZER_STATE_ATTRIBUTE_NAME:
    case MyHTML_TOKENIZER_STATE_AFTER_ATTRIBUTE_NAME:
    case MyHTML_TOKENIZER_STATE_BEFORE_ATTRIBUTE_VALUE:
    case MyHTML_TOKENIZER_STATE_ATTRIBUTE_VALUE_UNQUOTED:
    case MyHTML_TOKENIZER_STATE_AFTER_ATTRIBUTE_VALUE_QUOTED:
    case MyHTML_TOKENIZER_STATE_SELF_CLOSING_START_TAG:
        tree->state = MyHTML_TOKENIZER_STATE_ATTRIBUTE_VALUE_DOUBLE_QUOTED;
        break;
    default:
        break;
    }
}

void RestoreNoscriptText(myhtml_tree_t* tree, const std::function<bool(size_t, size_t, std::string&)>& rawText)
{
    std::string source;
    myhtml_tree_node_t* node = tree->document;
    while (node != nullptr) {
        if (node->tag_id == MyHTML_TAG__TEXT && node->parent != nullptr &&
            node->parent->tag_id == MyHTML_TAG_NOSCRIPT && node->parent->ns == MyHTML_NAMESPACE_HTML) {
            const myhtml_position_t position = myhtml_node_raw_position(node);
            if (rawText(position.begin, position.length, source)) {
                const std::string raw = RawText(source);
                myhtml_node_text_set(node, raw.data(), raw.size(), MyENCODING_UTF_8);
            }
        }
        if (node->child != nullptr) {
            node = node->child;
            continue;
        }
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
        }
        if (node != nullptr) {
            node = node->next;
        }
    }
}

myhtml_t* NewParser()
{
    myhtml_t* parser = myhtml_create();
    if (parser == nullptr || myhtml_init(parser, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK) {
        if (parser != nullptr) {
            myhtml_destroy(parser);
        }
        throw std::runtime_error("The HTML parser could not be started.");
    }
    return parser;
}

myhtml_tree_t* NewTree(myhtml_t* parser)
{
    myhtml_tree_t* tree = myhtml_tree_create();
    if (tree == nullptr || myhtml_tree_init(tree, parser) != MyHTML_STATUS_OK) {
        if (tree != nullptr) {
            myhtml_tree_destroy(tree);
        }
        throw std::runtime_error("The HTML parser could not make a document.");
    }
    // Single-threaded, and scripting enabled as in a browser, so <noscript> content is raw text.
    tree->flags =
        static_cast<myhtml_tree_flags>(tree->flags | MyHTML_TREE_FLAGS_SINGLE_MODE | MyHTML_TREE_FLAGS_SCRIPT);
    myhtml_encoding_set(tree, MyENCODING_UTF_8);
    return tree;
}

void WatchDoctype(myhtml_tree_t* tree, DoctypeWatch& watch)
{
    myhtml_callback_after_token_done_set(tree, &AfterToken, &watch);
}

myhtml_tree_compat_mode ToCompat(QuirksMode mode)
{
    switch (mode) {
    case QuirksMode::Quirks:
        return MyHTML_TREE_COMPAT_MODE_QUIRKS;
    case QuirksMode::LimitedQuirks:
        return MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS;
    default:
        return MyHTML_TREE_COMPAT_MODE_NO_QUIRKS;
    }
}

QuirksMode FromCompat(myhtml_tree_compat_mode mode)
{
    switch (mode) {
    case MyHTML_TREE_COMPAT_MODE_QUIRKS:
        return QuirksMode::Quirks;
    case MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS:
        return QuirksMode::LimitedQuirks;
    default:
        return QuirksMode::NoQuirks;
    }
}

} // namespace tarvello::engine::pieces
