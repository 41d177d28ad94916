// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"

#include <string>
#include <vector>

namespace tarvello::join {

// A style sheet that a page applies: a <style> element, or a <link rel=stylesheet> to a file.
struct PageStyleSheet {
    engine::HtmlNode element;
    bool linked = false;
    std::string href;  // of a link, as written
    std::string media; // its media attribute, as written
    bool inHead = false;
};

// The style sheets a page applies, in document order, as browsers choose them: <style> elements (HTML and
// SVG) of no type or type text/css, and <link> elements whose rel holds "stylesheet" but not "alternate",
// that are not disabled, of no title or of the title of the first titled one.
std::vector<PageStyleSheet> StyleSheetsOf(const engine::HtmlDocument& document);

// The address a page's relative addresses are resolved against: the href of its first <base href>,
// resolved against the page's own address, or else that address.
std::string BaseAddressOf(const engine::HtmlDocument& document, const std::string& pageUrl);

// The value of an element's attribute (no namespace prefix, lower-case name); empty when it has none.
std::string AttributeOf(engine::HtmlNode element, std::string_view name);

// Calls visit(HtmlNode) for every node of the document in tree order, template contents included.
template <typename Visit>
void ForEachNode(engine::HtmlNode root, Visit&& visit)
{
    engine::HtmlNode node = root;
    while (node) {
        visit(node);
        if (engine::HtmlNode child = node.FirstChild()) {
            node = child;
            continue;
        }
        while (node && node != root && !node.NextSibling()) {
            node = node.Parent();
        }
        node = node && node != root ? node.NextSibling() : engine::HtmlNode();
    }
}

} // namespace tarvello::join
