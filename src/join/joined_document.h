// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"
#include "engine/source_fix_up.h"
#include "join/part_anchors.h"

#include <functional>
#include <string>
#include <string_view>

namespace tarvello::join {

// The document a join builds in its result control: the blank document, every file's contribution
// appended to its body in list order, then its end; handed to `write` in pieces as it grows, with the
// "about:" source prefixes removed on the way.
class JoinedDocument {
public:
    explicit JoinedDocument(std::function<void(std::string_view)> write);

    // The blank document up to the end of its body's content.
    void Begin();
    // Another start of the document in its place (a join that keeps each file's look writes its own).
    void Begin(std::string_view opening);
    // A file's contribution, as PrepareForAppending made it.
    void Append(std::string_view contribution);
    // The rest of the blank document; nothing may follow.
    void Finish();

private:
    engine::SourceFixUp fixUp_;
};

// What a file adds to the joined document: its body content serialized, parsed again as the blank
// document's body takes appended HTML (insertAdjacentHTML "beforeEnd") and serialized again. Runs on the
// engine's worker threads. Throws with the reason when the file cannot be loaded.
std::string PrepareForAppending(const std::string& path, const engine::ParseLimits& limits);

// The second half of that: a body's content serialized as the blank document's body takes it.
std::string AsAppended(std::string bodyContent, const engine::ParseLimits& limits);

// The blank document up to the end of its body's content.
const std::string& BlankOpening();

// The start of a document with a <title> at the end of its head; the same start for an empty title.
std::string WithTitle(std::string_view opening, std::string_view title);

// What the layout of a joined document with options needs to know of a file's part.
struct PartFacts {
    std::string title;    // the file's title, as document.title gives it
    bool visible = false; // the part shows something: text, a picture, a control
};

// PrepareForAppending for a join with options: the same contribution, with the file's h1 to h3 headings
// anchored for a table of contents when anchors are given (AnchorHeadings, for the file at `position`), and
// the facts of the part filled in.
std::string PreparePart(const std::string& path, const engine::ParseLimits& limits, const PartAnchors* anchors,
                        int position, PartFacts& facts);

// Whether the children of root show anything: text other than white space, or an element that draws
// (a picture, a media or embedded element, a form control, a rule), outside hidden, script, style and
// template elements.
bool HasVisibleContent(engine::HtmlNode root);

} // namespace tarvello::join
