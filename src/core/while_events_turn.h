// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <future>
#include <utility>

namespace tarvello {

// Runs work on a thread of its own while the caller's event loop turns (turn is called every few milliseconds
// until the work is done), and returns what the work returns or throws what it throws: for reading or writing
// a whole document on the window's behalf without stopping the window. The work must not touch what the
// event loop may change meanwhile.
template <typename Turn, typename Work>
auto RunWhileEventsTurn(Turn&& turn, Work&& work)
{
    auto done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        turn();
    }
    return done.get();
}

} // namespace tarvello
