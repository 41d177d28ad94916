// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_serializer.h"

#include "engine/attribute_filter.h"
#include "engine/myhtml_access.h"
#include "engine/tag_names.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvello::engine {
namespace {

// Elements that serialize as void: no end tag and no children.
bool SerializesAsVoid(const myhtml_tree_node_t* node)
{
    if (node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    return IsVoidElementTag(node->tag_id);
}

// Elements whose text children are written as they are (scripting is enabled, so <noscript> too).
bool HoldsRawText(const myhtml_tree_node_t* node)
{
    if (node == nullptr || node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (node->tag_id) {
    case MyHTML_TAG_STYLE:
    case MyHTML_TAG_SCRIPT:
    case MyHTML_TAG_XMP:
    case MyHTML_TAG_IFRAME:
    case MyHTML_TAG_NOEMBED:
    case MyHTML_TAG_NOFRAMES:
    case MyHTML_TAG_PLAINTEXT:
    case MyHTML_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

// Where the next byte that may need escaping lies at or after `at` (size when none): & < > always, " in
// attribute values, and 0xC2 that starts U+00A0. Sixteen bytes are looked at a time where the processor
// allows it: most text has nothing to escape.
size_t NextEscapable(const uint8_t* bytes, size_t at, size_t size, bool inAttribute)
{
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i nbspLead = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i quote = _mm_set1_epi8(inAttribute ? '"' : '&');
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, amp), _mm_cmpeq_epi8(block, lt)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, gt), _mm_cmpeq_epi8(block, nbspLead)),
                                      _mm_cmpeq_epi8(block, quote)));
        const int mask = _mm_movemask_epi8(found);
        if (mask != 0) {
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; at < size; ++at) {
        const uint8_t c = bytes[at];
        if (c == '&' || c == '<' || c == '>' || c == 0xC2 || (inAttribute && c == '"')) {
            return at;
        }
    }
    return size;
}

// One attribute of a start tag, with the space before it.
void AppendAttribute(std::string& out, std::string_view prefix, std::string_view localName, std::string_view value)
{
    out += ' ';
    if (!prefix.empty()) {
        out += prefix;
        out += ':';
    }
    out += localName;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
}

void AppendStartTag(std::string& out, myhtml_tree_node_t* node)
{
    out += '<';
    AppendLocalName(out, node);
    ForEachDomAttribute(node, [&out](const DomAttribute& attribute) {
        AppendAttribute(out, attribute.prefix, attribute.localName, attribute.value);
    });
    out += '>';
}

// A start tag with attributes as a filter left them.
void AppendStartTag(std::string& out, myhtml_tree_node_t* node, const std::vector<HtmlAttribute>& attributes)
{
    out += '<';
    AppendLocalName(out, node);
    for (const HtmlAttribute& attribute : attributes) {
        AppendAttribute(out, attribute.prefix, attribute.localName, attribute.value);
    }
    out += '>';
}

void AppendEndTag(std::string& out, const myhtml_tree_node_t* node)
{
    out += "</";
    AppendLocalName(out, node);
    out += '>';
}

void AppendNodeText(std::string& out, myhtml_tree_node_t* node, bool raw)
{
    size_t length = 0;
    const char* text = myhtml_node_text(node, &length);
    if (text == nullptr) {
        return;
    }
    if (raw) {
        out.append(text, length);
    } else {
        AppendEscaped(out, std::string_view(text, length), false);
    }
}

// What Open wrote of a node: its start tag, after which its children follow and then its end tag; or all
// of it (a text, a comment, a void element, or what a filter wrote in its place).
enum class Opened { Start, Whole };

// Writes what belongs before a node's children: the start tag, or the whole of a childless node.
Opened Open(std::string& out, myhtml_tree_node_t* node, SerializationFilter* filter)
{
    switch (node->tag_id) {
    case MyHTML_TAG__TEXT:
        if (filter != nullptr) {
            if (const auto text = filter->Text(HtmlNode(node))) {
                if (HoldsRawText(node->parent)) {
                    out += *text;
                } else {
                    AppendEscaped(out, *text, false);
                }
                return Opened::Whole;
            }
        }
        AppendNodeText(out, node, HoldsRawText(node->parent));
        return Opened::Whole;
    case MyHTML_TAG__COMMENT:
        out += "<!--";
        AppendNodeText(out, node, true);
        out += "-->";
        return Opened::Whole;
    case MyHTML_TAG__DOCTYPE: {
        const char* name = node->tree->doctype.attr_name;
        out += "<!DOCTYPE ";
        out += name == nullptr ? "" : name;
        out += '>';
        return Opened::Whole;
    }
    case MyHTML_TAG__UNDEF:
        return Opened::Start;
    default:
        if (filter != nullptr) {
            std::vector<HtmlAttribute> attributes;
            ForEachDomAttribute(node, [&](const DomAttribute& attribute) {
                attributes.push_back(
                    {std::string(attribute.prefix), std::string(attribute.localName), std::string(attribute.value)});
            });
            if (const auto replacement = filter->Element(HtmlNode(node), attributes)) {
                out += *replacement;
                return Opened::Whole;
            }
            AppendStartTag(out, node, attributes);
        } else {
            AppendStartTag(out, node);
        }
        return SerializesAsVoid(node) ? Opened::Whole : Opened::Start;
    }
}

void Close(std::string& out, myhtml_tree_node_t* node, const AppendedContent& appended)
{
    if (node == nullptr) {
        return;
    }
    if (appended.element.Raw() == node) {
        out += appended.html;
    }
    if (node->tag_id != MyHTML_TAG__UNDEF) {
        AppendEndTag(out, node);
    }
}

void CloseScope(std::string& out, myhtml_tree_node_t* scope, const AppendedContent& appended, bool withScope)
{
    if (withScope) {
        Close(out, scope, appended);
    } else if (appended.element.Raw() == scope) {
        out += appended.html;
    }
}

// Whether a node at a depth below the scope (its children are at depth 0) lies on one of the edges of a
// part: the paths of elements whose start tags an earlier part wrote, or whose end tags a later one writes.
bool OnPath(const std::vector<HtmlNode>& path, size_t depth, const myhtml_tree_node_t* node)
{
    return depth < path.size() && path[depth].Raw() == node;
}

// Writes the children of scope (and scope itself when withScope), depth first without recursion.
void Walk(myhtml_tree_node_t* scope, std::string& out, const AppendedContent& appended, bool withScope,
          SerializationFilter* filter = nullptr, const SerializedEdges& edges = {})
{
    if (withScope) {
        if (Open(out, scope, filter) == Opened::Whole) {
            return;
        }
    }
    myhtml_tree_node_t* node = scope->child;
    if (node == nullptr) {
        CloseScope(out, scope, appended, withScope);
        return;
    }
    size_t depth = 0;
    auto open = [&](myhtml_tree_node_t* at) {
        if (OnPath(edges.startsWritten, depth, at)) {
            return Opened::Start;
        }
        return Open(out, at, filter);
    };
    auto close = [&](myhtml_tree_node_t* at) {
        if (!OnPath(edges.endsLater, depth, at)) {
            Close(out, at, appended);
        }
    };
    for (;;) {
        const Opened opened = open(node);
        if (opened == Opened::Start && node->child != nullptr) {
            node = node->child;
            ++depth;
            continue;
        }
        if (opened == Opened::Start) {
            close(node); // an element without children
        }
        while (node->next == nullptr) {
            node = node->parent;
            if (node == scope) {
                CloseScope(out, scope, appended, withScope);
                return;
            }
            --depth;
            close(node);
        }
        node = node->next;
    }
}

} // namespace

void AppendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t run = 0;
    for (size_t k = NextEscapable(bytes, 0, text.size(), inAttribute); k < text.size();
         k = NextEscapable(bytes, k + 1, text.size(), inAttribute)) {
        const char* replacement = nullptr;
        size_t consumed = 1;
        switch (text[k]) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        default: // 0xC2
            if (k + 1 < text.size() && text[k + 1] == '\xA0') {
                replacement = "&nbsp;";
                consumed = 2;
            }
            break;
        }
        if (replacement != nullptr) {
            out.append(text.substr(run, k - run));
            out += replacement;
            k += consumed - 1;
            run = k + 1;
        }
    }
    out.append(text.substr(run));
}

void SerializeChildren(HtmlNode node, std::string& out, const AppendedContent& appended)
{
    if (node) {
        Walk(node.Raw(), out, appended, false);
    }
}

void SerializeChildren(HtmlNode node, std::string& out, const SerializedEdges& edges)
{
    if (node) {
        Walk(node.Raw(), out, {}, false, nullptr, edges);
    }
}

void SerializeChildren(HtmlNode node, std::string& out, SerializationFilter& filter)
{
    if (node) {
        Walk(node.Raw(), out, {}, false, &filter);
    }
}

void SerializeNode(HtmlNode node, std::string& out, const AppendedContent& appended)
{
    if (node) {
        Walk(node.Raw(), out, appended, true);
    }
}

} // namespace tarvello::engine
