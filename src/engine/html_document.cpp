// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_document.h"
#include "core/ascii.h"

#include "engine/myhtml_access.h"
#include "engine/tree_builder_session.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvello::engine {
namespace {

using Clock = std::chrono::steady_clock;

// How long one piece of input may keep the parser busy before the pieces get smaller, so that the
// limits are checked often even where the parser slows down (some inputs take time quadratic in their
// length, in browsers too: each end tag that matches no open element looks through all of them).
constexpr auto PieceBudget = std::chrono::milliseconds(50);
constexpr size_t LargestPiece = size_t{2} * 1024 * 1024;
// At most this many tags in one piece: such inputs make each tag slower, and a piece that goes from fast
// to slow within itself would otherwise run far past its budget.
constexpr size_t MostTagsPerPiece = size_t{32} * 1024;
constexpr size_t SmallestPiece = 256;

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

int Strength(myhtml_tree_compat_mode mode)
{
    return mode == MyHTML_TREE_COMPAT_MODE_QUIRKS ? 2 : mode == MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS ? 1 : 0;
}

// Watches the tokens for the first doctype. Once the tree builder has taken it (that is, when the next
// token arrives), the document mode is decided from its name and identifiers as the standard says: the
// library misses some quirks doctypes, such as identifiers written without a space between them.
struct DoctypeWatch {
    bool seen = false;
    bool settled = false;
};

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

// The library garbles the text after a run of two or more NUL characters when another NUL follows, so
// every run becomes one NUL. In text a browser drops NULs anyway; only in attribute values, comments and
// raw text, where each NUL becomes U+FFFD, does a run now give one U+FFFD instead of several.
std::string CollapseNulRuns(std::string text)
{
    if (text.find(std::string_view("\0\0", 2)) == std::string::npos) {
        return text;
    }
    size_t out = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\0' && out > 0 && text[out - 1] == '\0') {
            continue;
        }
        text[out++] = text[k];
    }
    text.resize(out);
    return text;
}

} // namespace

struct HtmlDocument::Impl {
    myhtml_t* parser = nullptr;
    myhtml_tree_t* tree = nullptr;
    std::string source; // the parser may refer to its input until the tree is gone
    DoctypeWatch watch;
    bool fragment = false;

    Impl()
    {
        parser = myhtml_create();
        if (parser == nullptr || myhtml_init(parser, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK) {
            Release();
            throw std::runtime_error("The HTML parser could not be started.");
        }
        tree = myhtml_tree_create();
        if (tree == nullptr || myhtml_tree_init(tree, parser) != MyHTML_STATUS_OK) {
            Release();
            throw std::runtime_error("The HTML parser could not make a document.");
        }
        // Single-threaded, and scripting enabled as in a browser, so <noscript> content is raw text.
        tree->flags =
            static_cast<myhtml_tree_flags>(tree->flags | MyHTML_TREE_FLAGS_SINGLE_MODE | MyHTML_TREE_FLAGS_SCRIPT);
        myhtml_encoding_set(tree, MyENCODING_UTF_8);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Release(); }

    void Release()
    {
        if (tree != nullptr) {
            myhtml_tree_destroy(tree);
            tree = nullptr;
        }
        if (parser != nullptr) {
            myhtml_destroy(parser);
            parser = nullptr;
        }
    }

    static void Check(mystatus_t status)
    {
        if (status != MyHTML_STATUS_OK) {
            throw std::runtime_error("The HTML parser failed (status " + std::to_string(status) + ").");
        }
    }

    // Feeds the source in pieces, checking the limits between pieces. The library mishandles several
    // constructs that a piece boundary cuts (the end tag of a <style> or <textarea>, a "<!" declaration,
    // a character reference, anything after <plaintext>), so a piece ends only where the parser is
    // plainly between tags: right after a complete tag and right before the next one.
    void Feed(const ParseLimits& limits)
    {
        const TreeBuilderSession session(tree);
        const std::string_view text(source);
        const size_t noSplitFrom = FindNoCase(text, "<plaintext");
        size_t piece = limits.pieceSize != 0 ? limits.pieceSize : size_t{16} * 1024;
        size_t at = 0;
        while (at < text.size()) {
            if (limits.stop.stop_requested()) {
                throw ParseInterrupted("The parse was stopped.");
            }
            if (Clock::now() > limits.deadline) {
                throw ParseInterrupted("The parse took longer than its time limit.");
            }
            const size_t end = PieceEnd(text.substr(0, noSplitFrom), at, TagLimitedSize(text, at, piece));
            const size_t stop = end >= noSplitFrom ? text.size() : end;
            const auto started = Clock::now();
            Check(myhtml_parse_chunk(tree, text.data() + at, stop - at));
            const auto took = Clock::now() - started;
            if (limits.pieceSize == 0) {
                if (took > PieceBudget) {
                    piece = std::max(SmallestPiece, piece / 4);
                } else if (took < PieceBudget / 4) {
                    piece = std::min(LargestPiece, piece * 2);
                }
            }
            at = stop;
        }
        if (Clock::now() > limits.deadline) {
            throw ParseInterrupted("The parse took longer than its time limit.");
        }
        if (text.empty() && !fragment) {
            Check(myhtml_parse_chunk(tree, "", 0)); // the parser ends only what it has begun
        }
        DropUnfinishedTag();
        Check(myhtml_parse_chunk_end(tree));
        if (FindNoCase(text, "<noscript") < text.size()) {
            RestoreNoscriptText();
        }
    }

    // The piece size, shortened so that the piece holds at most MostTagsPerPiece "<" characters.
    static size_t TagLimitedSize(std::string_view text, size_t at, size_t piece)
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

    // When the input ends inside a tag ("<p>x<sp", "<a href=x"), the standard drops that tag. The library
    // does so only when the input ends inside a quoted attribute value; elsewhere it makes text of the
    // tag's name (copying overlapping memory doing it) or keeps the tag. So the tokenizer is put in that
    // one state where it ends right.
    void DropUnfinishedTag() const
    {
        if (tree->state == MyHTML_TOKENIZER_STATE_TAG_OPEN) {
            // The input ends in a "<" that could have opened a tag: the standard makes it text. The library
            // mangles the text before it instead; one more character that cannot start a tag name makes
            // it emit the "<" as text, and a NUL is one that the tree then ignores.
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

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    static size_t FindNoCase(std::string_view text, std::string_view lowerNeedle)
    {
        for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
            if (text.size() - at >= lowerNeedle.size()) {
                bool same = true;
                for (size_t k = 0; k < lowerNeedle.size() && same; ++k) {
                    const char c = text[at + k];
                    same = AsciiLower(c) == lowerNeedle[k];
                }
                if (same) {
                    return at;
                }
            }
        }
        return text.size();
    }

    // True when "<" at b opens a tag, and what lies between the previous "<" (after "from") and b is one
    // complete tag followed by text without "&".
    static bool SafeBoundary(std::string_view text, size_t from, size_t b)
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
        return text.find('&', close) >= b;
    }

    // Where the piece that starts at "at" ends: the last safe boundary within the piece's size, else the
    // first one after it, else the end of the text.
    static size_t PieceEnd(std::string_view text, size_t at, size_t piece)
    {
        if (text.size() - at <= piece) {
            return text.size();
        }
        for (size_t b = text.rfind('<', at + piece); b != std::string_view::npos && b > at;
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
        return text.size();
    }

    // With scripting enabled the content of <noscript> is raw text, but the library decodes character
    // references in it; its text is taken from the source again, as the tokenizer would have produced it.
    void RestoreNoscriptText() const
    {
        myhtml_tree_node_t* node = tree->document;
        while (node != nullptr) {
            if (node->tag_id == MyHTML_TAG__TEXT && node->parent != nullptr &&
                node->parent->tag_id == MyHTML_TAG_NOSCRIPT && node->parent->ns == MyHTML_NAMESPACE_HTML) {
                const myhtml_position_t position = myhtml_node_raw_position(node);
                if (position.begin <= source.size() && position.length <= source.size() - position.begin) {
                    const std::string raw = RawText(std::string_view(source).substr(position.begin, position.length));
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

    // Source text as raw text: line breaks normalized, NUL replaced by U+FFFD.
    static std::string RawText(std::string_view raw)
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
};

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{}
HtmlDocument::HtmlDocument(HtmlDocument&&) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

HtmlDocument HtmlDocument::Parse(std::string utf8, const ParseLimits& limits)
{
    auto impl = std::make_unique<Impl>();
    impl->source = CollapseNulRuns(std::move(utf8));
    myhtml_callback_after_token_done_set(impl->tree, &AfterToken, &impl->watch);
    impl->Feed(limits);
    return HtmlDocument(std::move(impl));
}

HtmlDocument HtmlDocument::ParseFragment(std::string utf8, std::string_view contextLocalName,
                                         HtmlNamespace contextNamespace, QuirksMode mode, const ParseLimits& limits)
{
    auto impl = std::make_unique<Impl>();
    impl->source = CollapseNulRuns(std::move(utf8));
    impl->fragment = true;
    myhtml_namespace ns = MyHTML_NAMESPACE_HTML;
    if (contextNamespace == HtmlNamespace::Svg) {
        ns = MyHTML_NAMESPACE_SVG;
    } else if (contextNamespace == HtmlNamespace::MathMl) {
        ns = MyHTML_NAMESPACE_MATHML;
    }
    const std::string name(contextLocalName);
    const myhtml_tag_context_t* context = myhtml_tag_get_by_name(impl->tree->tags, name.c_str(), name.size());
    const myhtml_tag_id_t tagId = context == nullptr ? static_cast<myhtml_tag_id_t>(MyHTML_TAG_DIV) : context->id;
    // An empty first piece sets the parser up for the context element; the pieces follow.
    Impl::Check(myhtml_parse_chunk_fragment(impl->tree, "", 0, tagId, ns));
    impl->tree->compat_mode = ToCompat(mode);
    impl->Feed(limits);
    return HtmlDocument(std::move(impl));
}

HtmlNode HtmlDocument::DocumentNode() const
{
    return HtmlNode(myhtml_tree_get_document(impl_->tree));
}

HtmlNode HtmlDocument::DocumentElement() const
{
    for (HtmlNode node = DocumentNode().FirstChild(); node; node = node.NextSibling()) {
        if (node.Kind() == HtmlNodeKind::Element) {
            return node;
        }
    }
    return {};
}

HtmlNode HtmlDocument::Head() const
{
    const HtmlNode root = DocumentElement();
    for (HtmlNode node = root ? root.FirstChild() : HtmlNode(); node; node = node.NextSibling()) {
        if (node.IsHtml("head")) {
            return node;
        }
    }
    return {};
}

HtmlNode HtmlDocument::Body() const
{
    const HtmlNode root = DocumentElement();
    if (!root || !root.IsHtml("html")) {
        return {};
    }
    for (HtmlNode node = root.FirstChild(); node; node = node.NextSibling()) {
        if (node.IsHtml("body") || node.IsHtml("frameset")) {
            return node;
        }
    }
    return {};
}

HtmlNode HtmlDocument::FragmentRoot() const
{
    return DocumentElement();
}

QuirksMode HtmlDocument::Mode() const
{
    switch (impl_->tree->compat_mode) {
    case MyHTML_TREE_COMPAT_MODE_QUIRKS:
        return QuirksMode::Quirks;
    case MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS:
        return QuirksMode::LimitedQuirks;
    default:
        return QuirksMode::NoQuirks;
    }
}

std::optional<HtmlDoctype> HtmlDocument::Doctype() const
{
    for (HtmlNode node = DocumentNode().FirstChild(); node; node = node.NextSibling()) {
        if (node.Kind() == HtmlNodeKind::Doctype) {
            const myhtml_tree_doctype_t& doctype = impl_->tree->doctype;
            return HtmlDoctype{doctype.attr_name == nullptr ? "" : doctype.attr_name,
                               doctype.attr_public == nullptr ? "" : doctype.attr_public,
                               doctype.attr_system == nullptr ? "" : doctype.attr_system};
        }
    }
    return std::nullopt;
}

std::vector<std::string> HtmlDocument::HeadStyleTexts() const
{
    std::vector<std::string> texts;
    const HtmlNode head = Head();
    for (HtmlNode node = head ? head.FirstChild() : HtmlNode(); node; node = node.NextSibling()) {
        if (node.IsHtml("style")) {
            std::string text;
            for (HtmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
                if (child.Kind() == HtmlNodeKind::Text) {
                    text += child.Text();
                }
            }
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

} // namespace tarvello::engine
