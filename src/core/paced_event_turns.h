// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace tarvello {

// Turns an event loop when asked, but at most once per interval: a job that yields once per file would
// otherwise spend more time turning the loop than joining on a list of thousands of small files (one turn
// costs about a tenth of a millisecond). The first request always turns it, so a short job still yields.
class PacedEventTurns {
public:
    using Clock = std::chrono::steady_clock;

    PacedEventTurns(std::function<void()> turn, Clock::duration interval)
        : turn_(std::move(turn))
        , interval_(interval)
    {}

    void operator()()
    {
        if (turned_ && Clock::now() - last_ < interval_) {
            return;
        }
        turned_ = true;
        turn_();
        last_ = Clock::now();
    }

private:
    std::function<void()> turn_;
    Clock::duration interval_;
    Clock::time_point last_;
    bool turned_ = false;
};

} // namespace tarvello
