// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::join {

// Looks for the Word marker in the files of a list ahead of the scan that asks, on worker threads: the scan
// goes through the files in order and stops at the first that carries the marker, but reading and searching
// thousands of files one after another would keep the other processors idle before the join even starts.
// The workers stop when the lookahead is destroyed (after the file each is reading).
class WordMarkerLookahead {
public:
    WordMarkerLookahead(std::vector<std::string> paths, unsigned workers);
    ~WordMarkerLookahead();
    WordMarkerLookahead(const WordMarkerLookahead&) = delete;
    WordMarkerLookahead& operator=(const WordMarkerLookahead&) = delete;

    // Whether the file at index (from 0) carries the marker, as IsWordHtml says, waiting at most `wait` for a
    // worker to find out; nullopt when none has by then. Throws what IsWordHtml threw for the file.
    std::optional<bool> Found(size_t index, std::chrono::milliseconds wait);

    const std::string& Path(size_t index) const { return paths_.at(index); }

private:
    struct Outcome {
        bool known = false;
        bool found = false;
        std::exception_ptr failure;
    };

    void Work(const std::stop_token& stop);

    std::vector<std::string> paths_;
    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::vector<Outcome> outcomes_;
    size_t next_ = 0;
    std::vector<std::jthread> workers_;
};

} // namespace tarvello::join
