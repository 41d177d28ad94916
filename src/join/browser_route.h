// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/handler_steps.h"
#include "core/listed_files.h"
#include "engine/html_engine.h"
#include "join/join_options.h"

#include <functional>
#include <string_view>

namespace tarvello::join {

// What the browser route of a join works with. The window and the command line fill it differently: the
// window yields to its event loop, shows the progress bar and writes the job file; the command line writes
// the document as it grows.
struct BrowserRouteContext {
    HandlerSteps& steps;                                     // numbers as in the join's table
    const ListedFiles& list;                                 // locked while the job runs
    std::function<void()> doEvents;                          // yield once
    std::function<void(int position, int percent)> progress; // as file `position` (1-based) is begun
    std::function<void(std::string_view)> write;             // the joined document, piece by piece
    std::function<void()> createJobFile;                     // before the document is complete
    std::function<void()> completeJobFile;                   // once it is complete
    engine::HtmlEngineSettings engine;
    JoinOptions options;
    // With "Keep Each File's Look": the absolute folder the document will be shown from (its relative
    // addresses are written for it), and where the problems the job worked around go, file by file; without
    // it they are reported as the failure of the file's step 170.
    std::string documentFolder;
    std::function<void(const std::string& path, const std::string& note)> note;
};

// Steps 152 to 182: the blank document, every listed file's body content appended to its body in list
// order, then its end, with "about:" src prefixes removed. The engine loads and prepares the files ahead,
// on several threads; the route takes them in order, yielding while it waits. A file that cannot be loaded
// is reported once (step 166) and contributes nothing. With "Keep Each File's Look" (or "Embed Pictures and
// Styles") every file becomes a part of the document (PartJob): with the look kept the files are surveyed
// first, then written part by part, each in a wrapper that carries its anchor.
// With options on, the head gets the first file's <title>; "Start Each File on a New Page" and "Table of
// Contents" put each file's part in a <div> of its own (which starts a new page in print, and carries the
// part's anchor), or with the look kept use the part's own wrapper for both; the table of contents (step 154
// reads every file's headings first) comes before the parts.
void RunBrowserRoute(BrowserRouteContext& context);

} // namespace tarvello::join
