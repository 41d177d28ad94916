// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/handler_steps.h"
#include "core/listed_files.h"
#include "join/join_options.h"

#include <functional>
#include <string>

namespace tarvello::join {

// True when the file's text (as ReadWholeFile gives it) holds the Word marker (word::WordMarker) anywhere, letter case
// ignored. False for a missing or empty file. Throws when the file cannot be read.
bool IsWordHtml(const std::string& path);

// The procedures through which a join drives the word processor: one copies a listed file to the clipboard,
// three paste it into the growing job file (the first, a middle and the last file). Each throws with a plain
// description when it fails.
class WordRoute {
public:
    virtual ~WordRoute() = default;
    virtual void WordCopyFile(const std::string& path) = 0;
    virtual void WordStartJoin(const std::string& jobFilePath) = 0;
    virtual void WordAppendMiddle(const std::string& jobFilePath) = 0;
    // WordAppendMiddle, then a page break, so that the next file starts on a new page.
    virtual void WordAppendMiddleAndBreak(const std::string& jobFilePath) = 0;
    virtual void WordAppendLast(const std::string& jobFilePath) = 0;
};

// Steps 110 to 120: whether the list goes through the word processor. The files are scanned in order until
// one carries the Word marker; a file whose scan fails counts as carrying it. Up to `workers` threads read the
// files ahead of the scan.
bool ScanForWordMarker(HandlerSteps& steps, const ListedFiles& list, const std::function<void()>& doEvents,
                       unsigned workers);

// What the Word route of a join works with.
struct WordRouteContext {
    HandlerSteps& steps;
    const ListedFiles& list;
    WordRoute& word;
    std::string jobFilePath;
    std::function<void(int position, int percent)> progress; // as file `position` (1-based) is begun
    std::function<void()> busy;                              // the busy pointer, where the job sets it
    JoinOptions options = {};
    // The files as the user listed them, where `list` holds documents written in their place (the title is
    // read from the first of them); null when `list` is that list.
    const ListedFiles* listed = nullptr;
};

// Steps 124 to 150: every listed file copied and then pasted into the job file by the procedure its place
// calls for (the first document copied starts the job, the last file ends it, the others are appended). A
// failed procedure is reported and the job goes on; a file that could not be copied before any other was
// adds nothing. With "Start Each File on a New Page" every middle file is followed by a page break too (the
// first always is); with any option on, the job file's head gets the first file's <title> (step 151).
void RunWordRoute(WordRouteContext& context);

} // namespace tarvello::join
