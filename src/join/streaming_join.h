// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_engine.h"
#include "join/join_options.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::join {

// A file that contributed nothing to a join, or a part of the job that failed, and why.
struct JoinFailure {
    std::string path; // empty when the failure concerns no one file
    std::string reason;
};

struct StreamingJoinSettings {
    JoinOptions options;
    // Where the document will be shown from, for "Keep Each File's Look": its relative addresses are
    // written from this absolute folder. Empty: the current folder.
    std::string documentFolder;
    engine::HtmlEngineSettings engine;
    // Called as file `position` (1-based) of `count` is begun.
    std::function<void(size_t position, size_t count, const std::string& path)> progress;
};

// The join without windows, for the command line: the routes of "Start Joining" with every failure
// collected instead of shown. The browser route's document is handed to write in pieces as it grows, so
// memory stays bounded by the largest files, not the total. A list that holds a Word file goes through the
// word processor, whose job file lives in a private folder of its own and is handed to write once complete.
// The document is exactly the text "Start Joining" puts in the preview window for the same list.
std::vector<JoinFailure> JoinFiles(const std::vector<std::string>& paths,
                                   const std::function<void(std::string_view)>& write,
                                   const StreamingJoinSettings& settings = {});

// The whole joined document in one text; failures, when given, receives what failed.
std::string JoinedDocumentText(const std::vector<std::string>& paths, std::vector<JoinFailure>* failures = nullptr,
                               const StreamingJoinSettings& settings = {});

} // namespace tarvello::join
