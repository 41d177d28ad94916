// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/css_name_registry.h"
#include "engine/html_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::join {

// What a join that keeps each file's look learns of a page before it writes any part, so that every part
// can be written knowing all the others: the names the page's elements answer to, the document-wide CSS
// names its style sheets define, its document mode and where its relative addresses lead.
struct PageSurvey {
    engine::QuirksMode mode = engine::QuirksMode::Quirks;
    std::string base;               // the address the page's relative addresses are resolved against
    std::string encoding;           // the page's encoding, for its style sheets that name none
    std::string rootId;             // the id of its <html> element; the part's anchor takes its place
    std::vector<std::string> names; // ids, <a name> and <map name>, in document order (repeats kept)
    engine::CssPartDefinitions css;

    // A survey is made on a worker thread and handed over as text.
    std::string Encode() const;
    static PageSurvey Decode(std::string_view text);
};

} // namespace tarvello::join
