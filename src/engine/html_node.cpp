// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_node.h"

#include "engine/attribute_filter.h"
#include "engine/myhtml_access.h"
#include "engine/tag_names.h"

#include <new>
#include <stdexcept>

namespace tarvello::engine {

// The document node carries the undefined tag id, so it is matched first; every tag id not listed
// here counts as an element.
HtmlNodeKind HtmlNode::Kind() const
{
    switch (node_->tag_id) {
    case MyHTML_TAG__UNDEF:
        return HtmlNodeKind::Document;
    case MyHTML_TAG__DOCTYPE:
        return HtmlNodeKind::Doctype;
    case MyHTML_TAG__TEXT:
        return HtmlNodeKind::Text;
    case MyHTML_TAG__COMMENT:
        return HtmlNodeKind::Comment;
    default:
        return HtmlNodeKind::Element;
    }
}

HtmlNamespace HtmlNode::Namespace() const
{
    // Any namespace other than HTML, SVG or MathML maps to Other.
    switch (node_->ns) {
    case MyHTML_NAMESPACE_HTML:
        return HtmlNamespace::Html;
    case MyHTML_NAMESPACE_SVG:
        return HtmlNamespace::Svg;
    case MyHTML_NAMESPACE_MATHML:
        return HtmlNamespace::MathMl;
    default:
        return HtmlNamespace::Other;
    }
}

std::string HtmlNode::LocalName() const
{
    std::string name;
    AppendLocalName(name, node_);
    return name;
}

bool HtmlNode::IsHtml(std::string_view localName) const
{
    // The null check runs first, so a null handle gives false; the name is compared byte for byte,
    // so a mixed-case argument never matches an HTML element.
    return node_ != nullptr && Kind() == HtmlNodeKind::Element && node_->ns == MyHTML_NAMESPACE_HTML &&
           LocalName() == localName;
}

std::string_view HtmlNode::Text() const
{
    size_t length = 0;
    const char* text = myhtml_node_text(node_, &length);
    // A node without text gives an empty view instead of one built on a null pointer.
    return text == nullptr ? std::string_view() : std::string_view(text, length);
}

std::vector<HtmlAttribute> HtmlNode::Attributes() const
{
    std::vector<HtmlAttribute> attributes;
    // Non-elements have no attributes, so they get an empty list.
    if (Kind() != HtmlNodeKind::Element) {
        return attributes;
    }
    // Each prefix, name and value is copied into owned strings.
    ForEachDomAttribute(node_, [&](const DomAttribute& dom) {
        attributes.push_back(
            HtmlAttribute{std::string(dom.prefix), std::string(dom.localName), std::string(dom.value)});
    });
    return attributes;
}

// Like FirstChild and NextSibling, this dereferences the handle, so it must not be null; a missing
// relative comes back as a null handle.
HtmlNode HtmlNode::Parent() const
{
    return HtmlNode(node_->parent);
}

HtmlNode HtmlNode::FirstChild() const
{
    return HtmlNode(node_->child);
}

HtmlNode HtmlNode::NextSibling() const
{
    return HtmlNode(node_->next);
}

void HtmlNode::AddAttribute(std::string_view name, std::string_view value) const
{
    // A null result is taken as an allocation failure.
    if (myhtml_attribute_add(node_, name.data(), name.size(), value.data(), value.size(), MyENCODING_UTF_8) ==
        nullptr) {
        throw std::bad_alloc();
    }
}

HtmlNode HtmlNode::PrependElement(std::string_view localName) const
{
    // Only names in the tree's tag table are accepted; an unknown name throws invalid_argument.
    const myhtml_tag_context_t* tag = myhtml_tag_get_by_name(node_->tree->tags, localName.data(), localName.size());
    if (tag == nullptr) {
        throw std::invalid_argument("Unknown element name \"" + std::string(localName) + "\".");
    }
    myhtml_tree_node_t* element = myhtml_node_create(node_->tree, tag->id, MyHTML_NAMESPACE_HTML);
    if (element == nullptr) {
        throw std::bad_alloc();
    }
    // Inserting before the current first child makes the new element first; an empty element just
    // gets it appended.
    if (node_->child != nullptr) {
        myhtml_node_insert_before(node_->child, element);
    } else {
        myhtml_node_append_child(node_, element);
    }
    return HtmlNode(element);
}

} // namespace tarvello::engine
