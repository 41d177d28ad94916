// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarvello::engine {

// Removes "about:" from the start of every double-quoted src value in a text that arrives in pieces: each
// occurrence of src="about: (letter case ignored) becomes src=" in lower case. Nothing else changes;
// single-quoted and unquoted values stay as they are. The last few characters of each piece wait for the
// next one, so a match across two pieces is found too; Finish sends what is left.
class SourceFixUp {
public:
    explicit SourceFixUp(std::function<void(std::string_view)> write);
    SourceFixUp(const SourceFixUp&) = delete;
    SourceFixUp& operator=(const SourceFixUp&) = delete;

    void Add(std::string_view piece);
    void Finish();

private:
    // Fixes and sends every match that starts before limit, and the text before limit (or before the end of
    // a match that goes past it); returns where what was sent ends.
    size_t Send(std::string_view text, size_t limit);

    std::function<void(std::string_view)> write_;
    std::string pending_;
};

// The whole text with the fix-up applied.
std::string FixUpSources(std::string_view html);

} // namespace tarvello::engine
