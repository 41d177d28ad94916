// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/css_rewriter.h"
#include "engine/css_sheet_cache.h"
#include "engine/html_document.h"
#include "engine/html_engine.h"
#include "join/embedded_resources.h"
#include "join/joined_document.h"
#include "join/part_anchors.h"
#include "join/part_plan.h"
#include "join/style_sheet_files.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::join {

struct PartJobSettings {
    // Off: the pages' body content is appended as the plain join appends it, and only what embedding
    // needs is rewritten.
    bool keepLook = true;
    // The absolute folder the document will be shown from: its relative addresses are written from there.
    std::string documentFolder;
    // Local pictures, fonts and SVG go inside the document as data: addresses (style sheets always do).
    bool embed = false;
    size_t embedSizeLimit = EmbeddedResources::DefaultSizeLimit;
    // For a table of contents: every part's h1 to h3 headings get these anchors (AnchorHeadings).
    std::optional<PartAnchors> headingAnchors;
};

// A join that keeps each file's look ("Keep Each File's Look"): every page becomes a part of the
// document, inside two wrappers that stand for its <html> and <body> and carry what they carried, with its
// style sheets rewritten to apply to that part only, its relative addresses rewritten for where the
// document is shown (or its pictures put inside it), its ids renamed where an earlier part has them, and
// its links to the other listed pages turned into links inside the document.
//
// It runs in two passes over the list, each on the engine's worker threads: Survey every page, hand the
// surveys to Plan in list order, then Write every page. Opening is the start of the document.
class PartJob {
public:
    PartJob(const std::vector<std::string>& paths, PartJobSettings settings);

    // First pass: what the page at list position index (from 0) tells the plan, as text. Throws when the
    // page cannot be loaded.
    std::string Survey(size_t index, const std::string& path, const engine::ParseLimits& limits);

    // Between the passes, in list order: the survey of the page at index, or nothing when it failed.
    void Plan(size_t index, const std::optional<std::string>& survey);

    // The first pass over the whole list on the engine's workers, planned in list order; doEvents runs while
    // it waits. A page that cannot be surveyed is planned as missing (the second pass reports it).
    void SurveyPages(const engine::HtmlEngineSettings& settings, const std::function<void()>& doEvents);

    // Second pass: the part for the page at index, as the document's body gets it; with facts, what the
    // layout of the document needs to know of the part is filled in too.
    std::string Write(size_t index, const std::string& path, const engine::ParseLimits& limits,
                      PartFacts* facts = nullptr);

    // The document up to its body's content: a doctype for the first page's mode, the head with the
    // wrappers' style sheet, the body's start tag.
    std::string Opening() const;

    // The style sheet that shapes the wrappers as browsers shape <html> and <body>.
    static const char* WrapperStyleSheet();

    // What the job worked around in the part at index (a sheet or picture that cannot be read, an import
    // loop...), in words for the user; each is handed out once.
    std::vector<std::string> TakeNotes(size_t index);

    class Writer;

    // What an address leads to, which decides what becomes of it.
    enum class Use {
        Link,    // a hyperlink: to a listed page it becomes a link inside the document
        Picture, // a picture or SVG: put inside the document when embedding
        Font,    // a font: put inside the document when embedding
        Other,   // anything else: only rewritten for where the document is shown
    };

private:
    // The address to write for a reference that stands in part index, resolved against base; nothing
    // keeps the reference as it is.
    std::optional<std::string> Address(size_t index, std::string_view reference, const std::string& base, Use use);

    // The style sheet a reference names, decoded; nothing (and a note, when report) when it cannot be read.
    std::optional<engine::CssImportedSheet> LoadSheet(size_t index, std::string_view reference, const std::string& base,
                                                      const std::string& fallback, bool report = true);

    void Note(size_t index, std::string note);

    std::vector<std::string> paths_; // absolute
    PartJobSettings settings_;
    PartPlan plan_;
    StyleSheetFiles sheetFiles_;
    EmbeddedResources resources_;
    engine::CssSheetCache sheets_;
    std::mutex notesMutex_;
    std::map<size_t, std::vector<std::string>> notes_;
};

} // namespace tarvello::join
