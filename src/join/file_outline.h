// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"
#include "engine/html_engine.h"
#include "join/part_anchors.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvello::join {

// One heading that a table of contents lists: h1 to h3.
struct OutlineHeading {
    int level = 1;
    std::string text; // white space collapsed; may be empty
};

// What a table of contents shows of one file.
struct FileOutline {
    std::string title;                    // as document.title gives it
    std::string firstHeading;             // the text of the body's first h1 to h6, "" without one
    std::vector<OutlineHeading> headings; // the body's h1 to h3 in document order, each numbered from 1
    std::vector<std::string> reservedIds; // the file's ids that begin with PartAnchors::Stem
};

FileOutline ReadFileOutline(const engine::HtmlDocument& document);

// The document's title as document.title gives it: the text of its first <title>, white space collapsed.
std::string DocumentTitle(const engine::HtmlDocument& document);

// Gives the m-th heading of ReadFileOutline's list the id anchors.Heading(position, m): as its own id when it
// has none, else on an empty <span> put at its start (its own id may be renamed or taken by another file).
void AnchorHeadings(const engine::HtmlDocument& document, const PartAnchors& anchors, int position);

// The text of a file's entry: its title, else its first heading, else its file name.
std::string EntryText(const FileOutline& outline, const std::string& path);

// The outlines of every file, read on the engine's workers; a file that cannot be read has an empty outline.
// doEvents runs while the reading waits.
std::vector<FileOutline> ReadOutlines(const std::vector<std::string>& paths, const engine::HtmlEngineSettings& settings,
                                      const std::function<void()>& doEvents);

} // namespace tarvello::join
