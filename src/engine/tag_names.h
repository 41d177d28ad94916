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

} // namespace tarvello::engine
