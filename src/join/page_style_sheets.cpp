// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/page_style_sheets.h"

#include "core/ascii.h"
#include "engine/file_address.h"

namespace tarvello::join {
namespace {

std::string Trimmed(std::string_view text)
{
    // Trims space, tab, LF, FF and CR. Empty or all-white-space input gives an empty string.
    const size_t first = text.find_first_not_of(" \t\n\f\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\n\f\r") - first + 1));
}

bool HasToken(std::string_view list, std::string_view token)
{
    // Walks the white-space-separated tokens and compares each one ignoring ASCII case. For
    // example, rel="Alternate StyleSheet" holds both "alternate" and "stylesheet". An empty list
    // holds no token.
    size_t from = 0;
    while (from < list.size()) {
        const size_t start = list.find_first_not_of(" \t\n\f\r", from);
        if (start == std::string_view::npos) {
            return false;
        }
        size_t end = list.find_first_of(" \t\n\f\r", start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        if (EqualsIgnoringAsciiCase(list.substr(start, end - start), token)) {
            return true;
        }
        from = end;
    }
    return false;
}

bool HasAttribute(engine::HtmlNode element, std::string_view name)
{
    for (const engine::HtmlAttribute& attribute : element.Attributes()) {
        // Only unprefixed attributes count, so a namespaced attribute with the same local name
        // does not match.
        if (attribute.prefix.empty() && attribute.localName == name) {
            return true;
        }
    }
    return false;
}

bool IsCssType(const std::string& type)
{
    // A missing type reads as empty here and so counts as CSS, as does one that is only white
    // space.
    const std::string trimmed = Trimmed(type);
    return trimmed.empty() || EqualsIgnoringAsciiCase(trimmed, "text/css");
}

bool InHead(engine::HtmlNode node)
{
    // Every ancestor is checked, not just the parent, until Parent yields a null node.
    for (engine::HtmlNode parent = node.Parent(); parent; parent = parent.Parent()) {
        if (parent.IsHtml("head")) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string AttributeOf(engine::HtmlNode element, std::string_view name)
{
    // Returns the first unprefixed match, so an absent attribute and an empty one both come back
    // empty.
    for (const engine::HtmlAttribute& attribute : element.Attributes()) {
        if (attribute.prefix.empty() && attribute.localName == name) {
            return attribute.value;
        }
    }
    return {};
}

std::vector<PageStyleSheet> StyleSheetsOf(const engine::HtmlDocument& document)
{
    std::vector<PageStyleSheet> sheets;
    bool titleChosen = false;
    std::string preferredTitle;
    ForEachNode(document.DocumentNode(), [&](engine::HtmlNode node) {
        if (node.Kind() != engine::HtmlNodeKind::Element) {
            return;
        }
        // SVG style elements count as well as HTML ones. Either is kept only when its type is CSS,
        // and it is recorded as inline with no address.
        const bool svgStyle = node.Namespace() == engine::HtmlNamespace::Svg && node.LocalName() == "style";
        if (node.IsHtml("style") || svgStyle) {
            if (IsCssType(AttributeOf(node, "type"))) {
                sheets.push_back({node, false, {}, AttributeOf(node, "media"), InHead(node)});
            }
            return;
        }
        if (!node.IsHtml("link")) {
            return;
        }
        const std::string rel = AttributeOf(node, "rel");
        const std::string href = AttributeOf(node, "href");
        // A link counts only when rel has "stylesheet" but not "alternate", href is not blank,
        // there is no disabled attribute, and the type is CSS or absent.
        if (!HasToken(rel, "stylesheet") || HasToken(rel, "alternate") || Trimmed(href).empty() ||
            HasAttribute(node, "disabled") || !IsCssType(AttributeOf(node, "type"))) {
            return;
        }
        // The first titled link fixes the preferred title, and later links with another title are
        // dropped. Untitled links are always kept. For example, links titled A, B and A plus one
        // untitled link keep both A links and the untitled one.
        const std::string title = AttributeOf(node, "title");
        if (!title.empty()) {
            if (!titleChosen) {
                titleChosen = true;
                preferredTitle = title;
            } else if (title != preferredTitle) {
                return;
            }
        }
        sheets.push_back({node, true, href, AttributeOf(node, "media"), InHead(node)});
    });
    return sheets;
}

std::string BaseAddressOf(const engine::HtmlDocument& document, const std::string& pageUrl)
{
    // The page address stands unless a base element with a non-blank href resolves against it.
    // Because of the base == pageUrl test, the first base that resolves to a different address
    // wins. A base that fails to resolve lets a later one be tried.
    std::string base = pageUrl;
    ForEachNode(document.DocumentNode(), [&](engine::HtmlNode node) {
        if (base == pageUrl && node.IsHtml("base")) {
            const std::string href = AttributeOf(node, "href");
            if (!Trimmed(href).empty()) {
                if (const auto resolved = engine::ResolveAddress(pageUrl, href)) {
                    base = resolved->url;
                }
            }
        }
    });
    return base;
}

} // namespace tarvello::join
