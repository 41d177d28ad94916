// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_document.h"
#include "core/ascii.h"

#include "engine/myhtml_access.h"
#include "engine/parse_pieces.h"
#include "engine/tree_builder_session.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvello::engine {
namespace {

using Clock = std::chrono::steady_clock;
using pieces::Check;
using pieces::ToCompat;

// The whole source with every run of NUL characters collapsed to one (see NulRunCollapser).
std::string CollapseNulRuns(std::string text)
{
    pieces::NulRunCollapser collapser;
    collapser.Collapse(text);
    return text;
}

} // namespace

struct HtmlDocument::Impl {
    myhtml_t* parser = nullptr;
    myhtml_tree_t* tree = nullptr;
    std::string source; // the parser may refer to its input until the tree is gone
    pieces::DoctypeWatch watch;
    bool fragment = false;

    Impl()
        : parser(pieces::NewParser())
    {
        try {
            tree = pieces::NewTree(parser);
        } catch (...) {
            myhtml_destroy(parser);
            throw;
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl()
    {
        myhtml_tree_destroy(tree);
        myhtml_destroy(parser);
    }

    // Feeds the source in pieces, checking the limits between pieces. The library mishandles several
    // constructs that a piece boundary cuts (the end tag of a <style> or <textarea>, a "<!" declaration,
    // a character reference, anything after <plaintext>), so a piece ends only where the parser is
    // plainly between tags: right after a complete tag and right before the next one.
    void Feed(const ParseLimits& limits)
    {
        const TreeBuilderSession session(tree);
        const std::string_view text(source);
        const size_t noSplitFrom = pieces::FindNoCase(text, "<plaintext");
        pieces::PieceSizer sizer(limits.pieceSize);
        size_t at = 0;
        while (at < text.size()) {
            limits.Check();
            const std::string_view splittable = text.substr(0, noSplitFrom);
            const size_t end = pieces::PieceEnd(splittable, at, pieces::TagLimitedSize(text, at, sizer.Size()), true);
            const size_t stop = end >= noSplitFrom ? text.size() : end;
            const auto started = Clock::now();
            Check(myhtml_parse_chunk(tree, text.data() + at, stop - at));
            pieces::ForgetFinishedInput(tree);
            sizer.Took(Clock::now() - started);
            at = stop;
        }
        limits.Check();
        if (text.empty() && !fragment) {
            Check(myhtml_parse_chunk(tree, "", 0)); // the parser ends only what it has begun
        }
        pieces::DropUnfinishedTag(tree);
        Check(myhtml_parse_chunk_end(tree));
        if (pieces::FindNoCase(text, "<noscript") < text.size()) {
            pieces::RestoreNoscriptText(tree, [this](size_t begin, size_t length, std::string& raw) {
                if (begin > source.size() || length > source.size() - begin) {
                    return false;
                }
                raw.assign(source, begin, length);
                return true;
            });
        }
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
    pieces::WatchDoctype(impl->tree, impl->watch);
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
    Check(myhtml_parse_chunk_fragment(impl->tree, "", 0, tagId, ns));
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
    return pieces::FromCompat(impl_->tree->compat_mode);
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
