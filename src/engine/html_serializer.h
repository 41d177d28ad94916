// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_node.h"
#include "engine/serialization_filter.h"

#include <string>
#include <string_view>

namespace tarvello::engine {

// Content that the serialization writes after the last child of one element, as if it were the
// element's last children; already serialized.
struct AppendedContent {
    HtmlNode element;
    std::string_view html;
};

// The HTML serialization of a node's children ("innerHTML"), written exactly as the HTML Standard's
// fragment serializing algorithm does for a document with scripting enabled. Iterative: any depth.
void SerializeChildren(HtmlNode node, std::string& out, const AppendedContent& appended = {});

// The same, with what the filter changes.
void SerializeChildren(HtmlNode node, std::string& out, SerializationFilter& filter);

// The serialization of the node itself and its descendants ("outerHTML").
void SerializeNode(HtmlNode node, std::string& out, const AppendedContent& appended = {});

// Escapes text as the serialization writes it in a text node (inAttribute false) or an attribute value.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute);

} // namespace tarvello::engine
