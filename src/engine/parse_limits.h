// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <stop_token>

namespace tarvello::engine {

// When loading a page must give up: a point in time and a stop request, both checked between pieces of
// input, as the file is read and as it is parsed.
struct ParseLimits {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::stop_token stop;
    // Largest piece of input fed at once; 0 lets the parser choose and adapt. Tests use small pieces.
    size_t pieceSize = 0;
    // Input the parser takes in before it hands over what is final and starts afresh, so that a long page
    // never has to be held as one tree; 0 lets the parser choose. Tests use small segments.
    size_t segmentSize = 0;

    // Throws ParseInterrupted when the time is up or a stop was requested.
    void Check() const;
};

// Thrown when reading or parsing gave up because of its limits.
class ParseInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void ParseLimits::Check() const
{
    if (stop.stop_requested()) {
        throw ParseInterrupted("The parse was stopped.");
    }
    if (std::chrono::steady_clock::now() > deadline) {
        throw ParseInterrupted("The parse took longer than its time limit.");
    }
}

} // namespace tarvello::engine
