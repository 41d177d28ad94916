// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/joined_document.h"

#include "engine/background_stream.h"
#include "engine/body_content_stream.h"
#include "engine/html_engine.h"
#include "engine/html_serializer.h"
#include "engine/reparse_check.h"
#include "join/file_outline.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace tarvello::join {
namespace {

// Pages from this size on are parsed twice at once, on two threads.
constexpr size_t BackgroundParseFrom = 1024 * 1024;

// The blank document, serialized once and cut where appended content goes.
struct BlankDocument {
    std::string opening;
    std::string closing;
    engine::BodyContext body;

    BlankDocument()
    {
        const engine::HtmlDocument blank = engine::HtmlDocument::Parse(engine::BlankDocumentHtml);
        std::string html;
        engine::SerializeNode(blank.DocumentElement(), html);
        const size_t bodyEnd = html.rfind("</body>");
        opening = html.substr(0, bodyEnd);
        closing = html.substr(bodyEnd);
        body = engine::BodyContext::Of(blank);
    }
};

const BlankDocument& Blank()
{
    static const BlankDocument blank;
    return blank;
}

} // namespace

JoinedDocument::JoinedDocument(std::function<void(std::string_view)> write)
    : fixUp_(std::move(write))
{}

void JoinedDocument::Begin()
{
    fixUp_.Add(Blank().opening);
}

void JoinedDocument::Begin(std::string_view opening)
{
    fixUp_.Add(opening);
}

void JoinedDocument::Append(std::string_view contribution)
{
    fixUp_.Add(contribution);
}

void JoinedDocument::Finish()
{
    fixUp_.Add(Blank().closing);
    fixUp_.Finish();
}

std::string PrepareForAppending(const std::string& path, const engine::ParseLimits& limits)
{
    std::string html = engine::LoadHtmlText(path, limits);
    const size_t size = html.size();
    const size_t expectedSize = size + size / 8;
    // The page's body content comes part by part, as it becomes final. While every part would come out of
    // a parse in the blank document's body as it went in, the parts are the contribution as they are.
    // From the first part that might not, everything so far and after goes through that second parse, so
    // that neither parse ever holds a long page as one tree; for a long page the second parse runs on a
    // thread of its own, beside the first.
    std::string kept;
    kept.reserve(expectedSize);
    std::string contribution;
    std::optional<engine::BodyContentStream> appended;
    std::optional<engine::BackgroundStream> background;
    auto reparse = [&](std::string part) {
        if (background) {
            background->Add(std::move(part));
        } else {
            appended->Add(std::move(part));
        }
    };
    engine::BodyContentStream page = engine::BodyContentStream::ForDocumentCheckedFor(
        Blank().body,
        [&](std::string_view part, bool reparsesAlike) {
            if (!appended) {
                if (reparsesAlike) {
                    kept += part;
                    return;
                }
                contribution.reserve(expectedSize);
                appended.emplace(engine::BodyContentStream::ForBodyFragment(
                    Blank().body, [&](std::string_view written) { contribution += written; }, limits));
                if (size >= BackgroundParseFrom) {
                    background.emplace(*appended);
                }
                reparse(std::exchange(kept, std::string()));
            }
            reparse(std::string(part));
        },
        limits);
    page.Add(std::move(html));
    page.Finish();
    if (!appended) {
        return kept;
    }
    if (background) {
        background->Finish();
    } else {
        appended->Finish();
    }
    return contribution;
}

std::string AsAppended(std::string bodyContent, const engine::ParseLimits& limits)
{
    return engine::SerializedBodyFragment(std::move(bodyContent), Blank().body, limits);
}

const std::string& BlankOpening()
{
    return Blank().opening;
}

std::string WithTitle(std::string_view opening, std::string_view title)
{
    const size_t headEnd = opening.find("</head>");
    if (title.empty() || headEnd == std::string_view::npos) {
        return std::string(opening);
    }
    std::string titled(opening.substr(0, headEnd));
    titled += "<title>";
    engine::AppendEscaped(titled, title, false);
    titled += "</title>";
    titled += opening.substr(headEnd);
    return titled;
}

std::string PreparePart(const std::string& path, const engine::ParseLimits& limits, const PartAnchors* anchors,
                        int position, PartFacts& facts)
{
    const BlankDocument& blank = Blank();
    const engine::HtmlDocument page = engine::LoadHtmlFile(path, limits);
    facts.title = DocumentTitle(page);
    if (anchors != nullptr) {
        AnchorHeadings(page, *anchors, position);
    }
    std::string content = engine::BodyContent(page);
    // Content that a parse in the blank document's body would give back unchanged is kept as it is.
    if (engine::TextReparsesAlike(content, true) && engine::ReparsesAlike(page.Body(), blank.body)) {
        facts.visible = HasVisibleContent(page.Body());
        return content;
    }
    const size_t expectedSize = content.size() + content.size() / 8;
    const engine::HtmlDocument fragment = engine::HtmlDocument::ParseFragment(
        std::move(content), blank.body.localName, engine::HtmlNamespace::Html, blank.body.mode, limits);
    facts.visible = HasVisibleContent(fragment.FragmentRoot());
    std::string out;
    out.reserve(expectedSize);
    engine::SerializeChildren(fragment.FragmentRoot(), out);
    return out;
}

bool HasVisibleContent(engine::HtmlNode root)
{
    static constexpr std::string_view drawn[] = {"img",    "svg",    "math",     "video",   "audio",  "canvas",
                                                 "iframe", "object", "embed",    "input",   "button", "select",
                                                 "hr",     "meter",  "progress", "textarea"};
    static constexpr std::string_view unseen[] = {"script", "style", "template", "noscript", "title"};
    engine::HtmlNode node = root.FirstChild();
    while (node) {
        bool descend = true;
        if (node.Kind() == engine::HtmlNodeKind::Text) {
            for (const char c : node.Text()) {
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
                    return true;
                }
            }
        } else if (node.Kind() == engine::HtmlNodeKind::Element) {
            const std::string name = node.LocalName();
            if (std::find(std::begin(drawn), std::end(drawn), name) != std::end(drawn)) {
                return true;
            }
            const std::vector<engine::HtmlAttribute> attributes = node.Attributes();
            const bool hidden = std::any_of(attributes.begin(), attributes.end(), [](const auto& attribute) {
                return attribute.prefix.empty() && attribute.localName == "hidden";
            });
            descend = !hidden && std::find(std::begin(unseen), std::end(unseen), name) == std::end(unseen);
        } else {
            descend = false;
        }
        if (descend && node.FirstChild()) {
            node = node.FirstChild();
            continue;
        }
        while (node != root && !node.NextSibling()) {
            node = node.Parent();
        }
        node = node == root ? engine::HtmlNode() : node.NextSibling();
    }
    return false;
}

} // namespace tarvello::join
