// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_engine.h"
#include "engine/html_node.h"

#include <string_view>

namespace tarvello::engine {

// Whether parsing the serialization of a parsed document's body content again, in the body of another
// document (as insertAdjacentHTML does), gives the same nodes, so that the serialization stands for what
// the second parse would give without running it. The parse of well-nested markup with every end tag
// written rebuilds the same tree unless an element's start tag makes the parser close or move something,
// or the text is one the parser changes; the check is conservative and says false for every such element
// and text it finds (an element nested where the parser would have closed the one around it, table
// content out of place, foreign elements that break out, a leading newline in <pre>, <template>,
// <noscript>, comments the tokenizer may read differently), and for trees nested deeper than browsers build.
//
// scope is the element whose children are written; target is where they are parsed again.
bool ReparsesAlike(HtmlNode scope, const BodyContext& target);

// The same for the written text itself: false when it holds characters the second parse's input
// preprocessing changes (carriage returns, NULs), or, at the start of the content, a byte order mark.
bool TextReparsesAlike(std::string_view html, bool atStart);

} // namespace tarvello::engine
