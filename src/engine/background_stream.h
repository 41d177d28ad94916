// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/body_content_stream.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace tarvello::engine {

// A BodyContentStream that parses on a thread of its own: what Add is given is queued and taken in order
// by that thread, so that the stream's parse runs beside the work that feeds it (the two parses of one long
// page on two processors). The queue holds at most a few megabytes; Add waits while it is full. A failure of
// the stream (its limits included) is thrown by the next Add or by Finish.
class BackgroundStream {
public:
    explicit BackgroundStream(BodyContentStream& stream);
    // Stops the thread; what was queued and not yet parsed is dropped.
    ~BackgroundStream();
    BackgroundStream(const BackgroundStream&) = delete;
    BackgroundStream& operator=(const BackgroundStream&) = delete;

    void Add(std::string html);
    // Waits until everything queued was parsed and the stream finished.
    void Finish();

private:
    void Run();
    void ThrowIfFailed();

    BodyContentStream& stream_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    size_t queued_ = 0; // bytes in the queue
    bool finishing_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace tarvello::engine
