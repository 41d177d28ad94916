/*
 * Wraps a MyHTML tree node and gives the join code its kind, namespace, local name, text,
 * attributes and tree links. Kind and Namespace map MyHTML's ids onto the join's own enums.
 * Attributes are read only for elements, pass through an AttributeFilter, and are copied out with
 * a prefix taken from their namespace. Parent, FirstChild and NextSibling wrap the raw links, so a
 * missing link gives an HtmlNode over null.
 */
#include "join/html_node.h"

#include "join/attribute_filter.h"
#include "join/myhtml_access.h"
#include "join/tag_names.h"

namespace tarvello::join {

HtmlNodeKind HtmlNode::Kind() const
{
    // An undefined tag id is taken to be the document node. Any id not listed here, known or not,
    // is treated as an element.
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
    // Namespaces other than HTML, SVG and MathML, including none, fold into Other.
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
    // The null check comes first because Kind and LocalName read through node_. The namespace test
    // keeps an SVG or MathML element with the same local name from matching.
    return node_ != nullptr && Kind() == HtmlNodeKind::Element && node_->ns == MyHTML_NAMESPACE_HTML &&
           LocalName() == localName;
}

std::string_view HtmlNode::Text() const
{
    size_t length = 0;
    // A node without text gives null here and an empty view. The view does not own the characters.
    const char* text = myhtml_node_text(node_, &length);
    return text == nullptr ? std::string_view() : std::string_view(text, length);
}

std::vector<HtmlAttribute> HtmlNode::Attributes() const
{
    std::vector<HtmlAttribute> attributes;
    // Non-elements return an empty list without reading the attribute chain.
    if (Kind() != HtmlNodeKind::Element) {
        return attributes;
    }
    AttributeFilter filter;
    for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(node_); attr != nullptr;
         attr = myhtml_attribute_next(attr)) {
        if (!filter.Keep(attr)) {
            continue;
        }
        size_t keyLength = 0;
        size_t valueLength = 0;
        const char* key = myhtml_attribute_key(attr, &keyLength);
        const char* value = myhtml_attribute_value(attr, &valueLength);
        HtmlAttribute attribute;
        // A null key or value becomes an empty string rather than an assign from null.
        attribute.localName.assign(key == nullptr ? "" : key, key == nullptr ? 0 : keyLength);
        attribute.value.assign(value == nullptr ? "" : value, value == nullptr ? 0 : valueLength);
        switch (myhtml_attribute_namespace(attr)) {
        case MyHTML_NAMESPACE_XLINK:
            attribute.prefix = "xlink";
            break;
        case MyHTML_NAMESPACE_XML:
            attribute.prefix = "xml";
            break;
        case MyHTML_NAMESPACE_XMLNS:
            // The xmlns attribute itself keeps no prefix, so it does not become xmlns:xmlns. Other
            // attributes in that namespace get the xmlns prefix.
            if (attribute.localName != "xmlns") {
                attribute.prefix = "xmlns";
            }
            break;
        default:
            break;
        }
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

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

} // namespace tarvello::join
