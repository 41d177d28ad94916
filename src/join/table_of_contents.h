// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "join/file_outline.h"
#include "join/part_anchors.h"

#include <string>
#include <vector>

namespace tarvello::join {

// The table of contents at the top of a joined document: a <nav> with one entry per file (EntryText), each a
// link to the file's part, and below it the file's h1 to h3 headings, nested by level, each a link to its
// heading. Headings without text are not listed.
std::string TableOfContentsHtml(const std::vector<FileOutline>& outlines, const std::vector<std::string>& paths,
                                const PartAnchors& anchors);

} // namespace tarvello::join
