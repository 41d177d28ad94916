// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_node.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::engine {

// Changes what a serialization writes, element by element: a join that keeps each file's look rewrites
// addresses, ids and style sheets on the way out instead of changing the parsed document.
class SerializationFilter {
public:
    virtual ~SerializationFilter() = default;

    // Called before an element's start tag with the attributes it will carry, which may be changed.
    // Returning a text writes it in place of the whole element (its tags and its content).
    virtual std::optional<std::string> Element(HtmlNode element, std::vector<HtmlAttribute>& attributes) = 0;

    // Returning a text writes it in place of a text node's data, escaped as the node's data would be.
    virtual std::optional<std::string> Text(HtmlNode text) = 0;
};

} // namespace tarvello::engine
