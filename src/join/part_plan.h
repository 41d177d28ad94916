// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/css_name_registry.h"
#include "engine/html_document.h"
#include "join/page_survey.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvello::join {

// The plan of a joined document whose parts keep their look, made from the pages' surveys in list order
// before any part is written, so that every part knows the names of all the others (a link may lead forward
// to a page not written yet). The first part that uses an id keeps it; a later part that uses it again gets
// a new one, which no part uses; every part gets an anchor id for its top.
class PartPlan {
public:
    // The pages' absolute paths, in list order.
    explicit PartPlan(std::vector<std::string> paths);

    // Adds the survey of the next page in list order; null for a page that could not be surveyed.
    void Add(const PageSurvey* survey);

    struct Part {
        bool surveyed = false;
        engine::QuirksMode mode = engine::QuirksMode::Quirks;
        std::string base;
        std::string encoding;
        std::unordered_map<std::string, std::string> idRenames; // its <html> id leads to its anchor
        engine::CssPartNames css;
        bool hasTop = false; // an element of the part answers to "#top"
    };

    size_t Count() const { return paths_.size(); }
    const Part& At(size_t index) const { return parts_.at(index); }

    // The id of the wrapper that holds part `index` (from 0): "tarvello-part-" followed by the page's
    // place in the list, counted from 1 ("tarvello-part-1" for the first file), whether or not the page
    // could be joined. No id of a page takes one of these names: a page's own id that would is renamed.
    static std::string AnchorId(size_t index);

    // The part that shows the page at an absolute path (the first in the list that does), if any.
    std::optional<size_t> PartOf(const std::string& path) const;

    // The id that "#fragment" of the page of part `index` leads to in the document: the renamed id, the
    // part's anchor for an empty fragment, for "#top" where no element is named so, and for the id of the
    // page's <html>, else the fragment itself.
    std::string Target(size_t index, const std::string& fragment) const;

    // The mode of the first page that could be surveyed: the document is written in it.
    engine::QuirksMode DocumentMode() const { return mode_; }

    // The key a path is compared by: absolute and without "." and ".." segments.
    static std::string PathKey(const std::string& path);

private:
    std::string FreshId(const std::string& id, size_t index) const;

    std::vector<std::string> paths_;
    std::unordered_map<std::string, size_t> partOfPath_;
    std::vector<Part> parts_;
    std::unordered_set<std::string> taken_; // every id in use so far, anchors included
    engine::CssNameRegistry registry_;
    engine::QuirksMode mode_ = engine::QuirksMode::Quirks;
    bool modeKnown_ = false;
};

} // namespace tarvello::join
