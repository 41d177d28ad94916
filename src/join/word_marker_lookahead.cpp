// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/word_marker_lookahead.h"

#include "join/word_route.h"

#include <algorithm>

namespace tarvello::join {

WordMarkerLookahead::WordMarkerLookahead(std::vector<std::string> paths, unsigned workers)
    : paths_(std::move(paths))
    , outcomes_(paths_.size())
{
    // At least one worker, but never more than there are files: 8 workers for 3 paths start 3, and
    // an empty list starts none.
    const size_t count = std::min<size_t>(std::max(1u, workers), paths_.size());
    workers_.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        workers_.emplace_back([this](const std::stop_token& stop) { Work(stop); });
    }
}

WordMarkerLookahead::~WordMarkerLookahead()
{
    // Asks every worker to stop before joining any, so they wind down together; clear then joins
    // each after the file it is checking.
    for (std::jthread& worker : workers_) {
        worker.request_stop();
    }
    workers_.clear();
}

void WordMarkerLookahead::Work(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (next_ >= paths_.size()) {
                return;
            }
            // Indices are handed out under the lock, so each file is checked by exactly one
            // worker, in list order.
            index = next_++;
        }
        Outcome outcome;
        outcome.known = true;
        try {
            outcome.found = IsWordHtml(paths_[index]);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            outcomes_[index] = std::move(outcome);
        }
        ready_.notify_all();
    }
}

std::optional<bool> WordMarkerLookahead::Found(size_t index, std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // at() throws for an index past the list; the predicate is rechecked on each wake, so a result
    // for another file does not end the wait.
    if (!ready_.wait_for(lock, wait, [&] { return outcomes_.at(index).known; })) {
        return std::nullopt;
    }
    if (outcomes_[index].failure) {
        // Rethrown on every call for that index, not only the first.
        std::rethrow_exception(outcomes_[index].failure);
    }
    return outcomes_[index].found;
}

} // namespace tarvello::join
