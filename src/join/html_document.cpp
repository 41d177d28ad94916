/*
 * Parses UTF-8 HTML into a document tree with the MyHTML library and exposes the nodes a join
 * needs: the document node, root element, head, body, doctype, head styles and document mode. The
 * source is fed in timed pieces, so a deadline or a stop request can interrupt a slow parse. Impl
 * owns the parser, the tree and the source text together. For whole documents a token callback
 * re-decides the document mode from the doctype and may only make it more quirky; fragments take
 * their mode from the caller instead.
 */
#include "join/html_document.h"

#include "join/myhtml_access.h"

#include <algorithm>
#include <array>

namespace tarvello::join {
namespace {

using Clock = std::chrono::steady_clock;

// How long one piece of input may keep the parser busy before the pieces get smaller, so that the
// limits are checked often even where the parser slows down (deep nesting makes it quadratic).
constexpr auto PieceBudget = std::chrono::milliseconds(20);
// These bound Feed's piece size, which starts at 64 KiB: a slow piece quarters it but never below
// 256 bytes, and a fast one doubles it but never above 256 KiB.
constexpr size_t LargestPiece = 256 * 1024;
constexpr size_t SmallestPiece = 256;

// Lower-cases ASCII only; every other byte, including each byte of a non-ASCII UTF-8 character,
// passes through unchanged.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Used on lower-cased identifiers, so in effect the match ignores case; an empty prefix always
// matches.
bool StartsWith(const std::string& text, std::string_view prefix) {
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
QuirksMode ModeForDoctype(const myhtml_tree_doctype_t& doctype) {
    // Missing names and identifiers count as empty text, but hasPublic and hasSystem keep whether
    // each was present, which the 4.01 rule below needs.
    const std::string name = Lower(doctype.attr_name == nullptr ? "" : doctype.attr_name);
    const bool hasPublic = doctype.attr_public != nullptr;
    const bool hasSystem = doctype.attr_system != nullptr;
    const std::string publicId = Lower(hasPublic ? doctype.attr_public : "");
    const std::string systemId = Lower(hasSystem ? doctype.attr_system : "");
    // The name is lower-cased first, so "HTML" passes; a name other than html, or one of these
    // exact identifiers, gives quirks before any prefix is tried.
    if (name != "html" || publicId == "-//w3o//dtd w3 html strict 3.0//en//" ||
        publicId == "-/w3c/dtd html 4.0 transitional/en" || publicId == "html" ||
        systemId == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd") {
        return QuirksMode::Quirks;
    }
    // Each listed prefix ends in "//", so a public identifier matches its entry whatever language
    // suffix follows, such as "//en".
    for (const auto prefix : QuirksPublicPrefixes) {
        if (StartsWith(publicId, prefix)) {
            return QuirksMode::Quirks;
        }
    }
    // Example: the public identifier "-//W3C//DTD HTML 4.01 Transitional//EN" with no system
    // identifier returns Quirks here; the same identifier with a system identifier falls through
    // to LimitedQuirks.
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

myhtml_tree_compat_mode ToCompat(QuirksMode mode) {
    switch (mode) {
    case QuirksMode::Quirks:
        return MyHTML_TREE_COMPAT_MODE_QUIRKS;
    case QuirksMode::LimitedQuirks:
        return MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS;
    default:
        return MyHTML_TREE_COMPAT_MODE_NO_QUIRKS;
    }
}

// Ranks modes so that AfterToken can only raise the library's choice: quirks 2, limited quirks 1,
// anything else 0. Example: if the library chose no-quirks (0) and ModeForDoctype gives quirks
// (2), quirks is stored; if the library chose quirks, it stays.
int Strength(myhtml_tree_compat_mode mode) {
    return mode == MyHTML_TREE_COMPAT_MODE_QUIRKS ? 2 : mode == MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS ? 1 : 0;
}

// Watches the tokens for the first doctype. Once the tree builder has taken it (that is, when the next
// token arrives), the document mode is decided from its name and identifiers as the standard says: the
// library misses some quirks doctypes, such as identifiers written without a space between them.
struct DoctypeWatch {
    // Set when the doctype token passes; the decision waits for the next token, by which time the
    // tree builder has stored the doctype.
    bool seen = false;
    // Set after the one decision; from then on every call returns at once, so later doctypes
    // change nothing.
    bool settled = false;
};

// Runs after each token and hands back its context. If no doctype ever arrives, seen stays false
// and the library's own mode stands.
void* AfterToken(myhtml_tree_t* tree, myhtml_token_node_t* token, void* context) {
    auto* watch = static_cast<DoctypeWatch*>(context);
    if (watch->settled) {
        return context;
    }
    if (watch->seen) {
        const myhtml_tree_compat_mode ours = ToCompat(ModeForDoctype(tree->doctype));
        if (Strength(ours) > Strength(tree->compat_mode)) {
            tree->compat_mode = ours;
        }
        watch->settled = true;
    } else if (token->tag_id == MyHTML_TAG__DOCTYPE) {
        watch->seen = true;
    }
    return context;
}

} // namespace

// The destructor releases the tree and the parser in its body, before members such as source are
// destroyed, so the tree never outlives the input it may refer to.
struct HtmlDocument::Impl {
    myhtml_t* parser = nullptr;
    myhtml_tree_t* tree = nullptr;
    std::string source; // the parser may refer to its input until the tree is gone
    // Its address is handed to the token callback. Impl is held only through unique_ptr and cannot
    // be copied, so that address stays fixed while the tree exists.
    DoctypeWatch watch;
    // True for ParseFragment; Feed then skips its empty start piece, because the fragment setup
    // has already begun the parse.
    bool fragment = false;

    Impl() {
        parser = myhtml_create();
        // Release runs before each throw because a constructor that throws never runs its
        // destructor; without it, a parser made here would be left undestroyed.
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
        // Fixes the input encoding to UTF-8, matching the utf8 text that Parse and ParseFragment
        // receive.
        myhtml_encoding_set(tree, MyENCODING_UTF_8);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Release(); }

    // The tree goes before the parser it was initialised with; the pointers are nulled, so a
    // second call does nothing.
    void Release() {
        if (tree != nullptr) {
            myhtml_tree_destroy(tree);
            tree = nullptr;
        }
        if (parser != nullptr) {
            myhtml_destroy(parser);
            parser = nullptr;
        }
    }

    static void Check(mystatus_t status) {
        if (status != MyHTML_STATUS_OK) {
            throw std::runtime_error("The HTML parser failed (status " + std::to_string(status) + ").");
        }
    }

    // Feeds the source in pieces that end on character boundaries, checking the limits between pieces.
    void Feed(const ParseLimits& limits) {
        const std::string_view text(source);
        // Starts at 64 KiB and is adjusted after each piece by how long the parser took on it.
        size_t piece = 64 * 1024;
        size_t at = 0;
        while (at < text.size()) {
            // Stop and deadline are checked only between pieces, so a single piece can overrun the
            // deadline by as long as it takes; shrinking the pieces bounds that overrun.
            if (limits.stop.stop_requested()) {
                throw ParseInterrupted("The parse was stopped.");
            }
            if (Clock::now() > limits.deadline) {
                throw ParseInterrupted("The parse took longer than its time limit.");
            }
            size_t end = std::min(text.size(), at + piece);
            // Moves end past UTF-8 continuation bytes (10xxxxxx), so no character is split between
            // pieces. Example: if at + piece lands on the second byte of a three-byte character,
            // end moves forward two bytes.
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                ++end;
            }
            const auto started = Clock::now();
            Check(myhtml_parse_chunk(tree, text.data() + at, end - at));
            const auto took = Clock::now() - started;
            // With PieceBudget at 20 ms: a 64 KiB piece that takes 30 ms makes the next piece 16
            // KiB; one that takes under 5 ms makes it 128 KiB.
            if (took > PieceBudget) {
                piece = std::max(SmallestPiece, piece / 4);
            } else if (took < PieceBudget / 4) {
                piece = std::min(LargestPiece, piece * 2);
            }
            at = end;
        }
        // Checked once more after the last piece, so a parse whose final piece ends past the
        // deadline still fails.
        if (Clock::now() > limits.deadline) {
            throw ParseInterrupted("The parse took longer than its time limit.");
        }
        if (text.empty() && !fragment) {
            Check(myhtml_parse_chunk(tree, "", 0)); // the parser ends only what it has begun
        }
        Check(myhtml_parse_chunk_end(tree));
    }
};

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
HtmlDocument::HtmlDocument(HtmlDocument&&) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

// The callback is set before feeding so that it sees the first token; the watch lives inside impl,
// so its address holds when impl moves into the document.
HtmlDocument HtmlDocument::Parse(std::string utf8, const ParseLimits& limits) {
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(utf8);
    myhtml_callback_after_token_done_set(impl->tree, &AfterToken, &impl->watch);
    impl->Feed(limits);
    return HtmlDocument(std::move(impl));
}

HtmlDocument HtmlDocument::ParseFragment(std::string utf8, std::string_view contextLocalName,
                                         HtmlNamespace contextNamespace, QuirksMode mode, const ParseLimits& limits) {
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(utf8);
    impl->fragment = true;
    myhtml_namespace ns = MyHTML_NAMESPACE_HTML;
    if (contextNamespace == HtmlNamespace::Svg) {
        ns = MyHTML_NAMESPACE_SVG;
    } else if (contextNamespace == HtmlNamespace::MathMl) {
        ns = MyHTML_NAMESPACE_MATHML;
    }
    const std::string name(contextLocalName);
    // A context name the library does not know falls back to div.
    const myhtml_tag_context_t* context = myhtml_tag_get_by_name(impl->tree->tags, name.c_str(), name.size());
    const myhtml_tag_id_t tagId = context == nullptr ? static_cast<myhtml_tag_id_t>(MyHTML_TAG_DIV) : context->id;
    // An empty first piece sets the parser up for the context element; the pieces follow.
    Impl::Check(myhtml_parse_chunk_fragment(impl->tree, "", 0, tagId, ns));
    // The caller's mode replaces whatever the setup left; no doctype callback is set, so this mode
    // holds for the whole fragment.
    impl->tree->compat_mode = ToCompat(mode);
    impl->Feed(limits);
    return HtmlDocument(std::move(impl));
}

HtmlNode HtmlDocument::DocumentNode() const {
    return HtmlNode(myhtml_tree_get_document(impl_->tree));
}

// The first element child of the document node, so a doctype or comment before it is skipped; an
// empty node when there is none.
HtmlNode HtmlDocument::DocumentElement() const {
    for (HtmlNode node = DocumentNode().FirstChild(); node; node = node.NextSibling()) {
        if (node.Kind() == HtmlNodeKind::Element) {
            return node;
        }
    }
    return {};
}

// Looks only at the root element's direct children.
HtmlNode HtmlDocument::Head() const {
    const HtmlNode root = DocumentElement();
    for (HtmlNode node = root ? root.FirstChild() : HtmlNode(); node; node = node.NextSibling()) {
        if (node.IsHtml("head")) {
            return node;
        }
    }
    return {};
}

// The root must be an HTML html element; a frameset counts as the body, as it does for
// document.body.
HtmlNode HtmlDocument::Body() const {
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

// The same element as DocumentElement; SerializedBodyFragment writes only its children, which are
// the fragment's nodes.
HtmlNode HtmlDocument::FragmentRoot() const {
    return DocumentElement();
}

QuirksMode HtmlDocument::Mode() const {
    switch (impl_->tree->compat_mode) {
    case MyHTML_TREE_COMPAT_MODE_QUIRKS:
        return QuirksMode::Quirks;
    case MyHTML_TREE_COMPAT_MODE_LIMITED_QUIRKS:
        return QuirksMode::LimitedQuirks;
    default:
        return QuirksMode::NoQuirks;
    }
}

// Presence is decided by a doctype node in the tree, but the identifiers come from the tree's
// single doctype record; missing ones become empty strings, so absent and empty look the same.
std::optional<HtmlDoctype> HtmlDocument::Doctype() const {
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

// Only style elements that are direct children of head count. Their text children are joined as
// they are, without collapsing, and an empty style still yields an empty string, so there is one
// entry per style.
std::vector<std::string> HtmlDocument::HeadStyleTexts() const {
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

} // namespace tarvello::join
