// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ascii.h"
#include "engine/myhtml_access.h"

#include <string>

namespace tarvello::engine {

// Appends an element's local name. The library keeps one name per tag, spelt as SVG spells it
// ("clipPath"); only SVG elements keep that letter case, elements of every other namespace are lower case.
inline void AppendLocalName(std::string& out, const myhtml_tree_node_t* node)
{
    size_t length = 0;
    const char* name = myhtml_tag_name_by_id(node->tree, node->tag_id, &length);
    if (name == nullptr) {
        return;
    }
    const size_t start = out.size();
    out.append(name, length);
    if (node->ns != MyHTML_NAMESPACE_SVG) {
        for (size_t k = start; k < out.size(); ++k) {
            out[k] = AsciiLower(out[k]);
        }
    }
}

// HTML's void elements, which have no end tag and no children (and <image>, which the parser makes an <img>).
inline bool IsVoidElementTag(myhtml_tag_id_t tag)
{
    switch (tag) {
    case MyHTML_TAG_AREA:
    case MyHTML_TAG_BASE:
    case MyHTML_TAG_BASEFONT:
    case MyHTML_TAG_BGSOUND:
    case MyHTML_TAG_BR:
    case MyHTML_TAG_COL:
    case MyHTML_TAG_EMBED:
    case MyHTML_TAG_FRAME:
    case MyHTML_TAG_HR:
    case MyHTML_TAG_IMAGE:
    case MyHTML_TAG_IMG:
    case MyHTML_TAG_INPUT:
    case MyHTML_TAG_KEYGEN:
    case MyHTML_TAG_LINK:
    case MyHTML_TAG_META:
    case MyHTML_TAG_PARAM:
    case MyHTML_TAG_SOURCE:
    case MyHTML_TAG_TRACK:
    case MyHTML_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Start tags that end foreign content (SVG or MathML) and are parsed as HTML; <font> too, but only with a
// color, face or size attribute.
inline bool IsForeignContentBreakoutTag(myhtml_tag_id_t tag)
{
    switch (tag) {
    case MyHTML_TAG_B:
    case MyHTML_TAG_BIG:
    case MyHTML_TAG_BLOCKQUOTE:
    case MyHTML_TAG_BODY:
    case MyHTML_TAG_BR:
    case MyHTML_TAG_CENTER:
    case MyHTML_TAG_CODE:
    case MyHTML_TAG_DD:
    case MyHTML_TAG_DIV:
    case MyHTML_TAG_DL:
    case MyHTML_TAG_DT:
    case MyHTML_TAG_EM:
    case MyHTML_TAG_EMBED:
    case MyHTML_TAG_H1:
    case MyHTML_TAG_H2:
    case MyHTML_TAG_H3:
    case MyHTML_TAG_H4:
    case MyHTML_TAG_H5:
    case MyHTML_TAG_H6:
    case MyHTML_TAG_HEAD:
    case MyHTML_TAG_HR:
    case MyHTML_TAG_I:
    case MyHTML_TAG_IMG:
    case MyHTML_TAG_LI:
    case MyHTML_TAG_LISTING:
    case MyHTML_TAG_MENU:
    case MyHTML_TAG_META:
    case MyHTML_TAG_NOBR:
    case MyHTML_TAG_OL:
    case MyHTML_TAG_P:
    case MyHTML_TAG_PRE:
    case MyHTML_TAG_RUBY:
    case MyHTML_TAG_S:
    case MyHTML_TAG_SMALL:
    case MyHTML_TAG_SPAN:
    case MyHTML_TAG_STRONG:
    case MyHTML_TAG_STRIKE:
    case MyHTML_TAG_SUB:
    case MyHTML_TAG_SUP:
    case MyHTML_TAG_TABLE:
    case MyHTML_TAG_TT:
    case MyHTML_TAG_U:
    case MyHTML_TAG_UL:
    case MyHTML_TAG_VAR:
        return true;
    default:
        return false;
    }
}

} // namespace tarvello::engine
