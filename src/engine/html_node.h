// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

struct myhtml_tree_node;

namespace tarvello::engine {

enum class HtmlNamespace { Html, MathMl, Svg, Other };

enum class HtmlNodeKind { Document, Doctype, Element, Text, Comment };

// One attribute as the HTML serialization writes it: prefix "xlink", "xml", "xmlns" or empty.
struct HtmlAttribute {
    std::string prefix;
    std::string localName;
    std::string value;

    std::string QualifiedName() const { return prefix.empty() ? localName : prefix + ":" + localName; }
};

// A light handle to one node of an HtmlDocument; valid while the document lives. A default-made handle
// is null. The children of a <template> element are the nodes of its template contents.
class HtmlNode {
public:
    HtmlNode() = default;
    explicit HtmlNode(myhtml_tree_node* node)
        : node_(node)
    {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const HtmlNode& other) const { return node_ == other.node_; }

    HtmlNodeKind Kind() const;
    HtmlNamespace Namespace() const;
    // The element's local name with the letter case the DOM gives it ("div", "clipPath", "my-tag").
    std::string LocalName() const;
    // True for an HTML element of that (lower-case) name.
    bool IsHtml(std::string_view localName) const;
    // The data of a text or comment node.
    std::string_view Text() const;
    std::vector<HtmlAttribute> Attributes() const;

    HtmlNode Parent() const;
    HtmlNode FirstChild() const;
    HtmlNode NextSibling() const;

    // Editing, on a document that no other thread is reading. Adds an attribute (in no namespace) that the
    // element does not have yet.
    void AddAttribute(std::string_view name, std::string_view value) const;
    // Makes an empty HTML element of a known tag name the element's first child, and returns it.
    HtmlNode PrependElement(std::string_view localName) const;

    myhtml_tree_node* Raw() const { return node_; }

private:
    myhtml_tree_node* node_ = nullptr;
};

} // namespace tarvello::engine
