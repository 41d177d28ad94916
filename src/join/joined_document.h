// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"
#include "engine/source_fix_up.h"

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

} // namespace tarvello::join
