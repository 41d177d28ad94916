// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tarvello {
namespace {

// The slots are a fixed table with fixed-size path buffers, so neither registering nor the signal
// handler allocates. A seventeenth registration at once, or a path of 4096 bytes or more, gets no
// slot and is not removed on interruption.
constexpr size_t SlotCount = 16;
constexpr size_t SlotPathSize = 4096;
struct Slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a name to remove
    char path[SlotPathSize] = {};
};
std::array<Slot, SlotCount> slots;

void RemoveAndExit(int signal)
{
    for (Slot& slot : slots) {
        // Only slots in state 2 are removed, so a name still being copied is skipped. _exit ends
        // the process without running exit handlers or destructors from inside the signal handler.
        if (slot.state.load() == 2) {
            ::unlink(slot.path);
        }
    }
    ::_exit(128 + signal);
}

} // namespace

void InterruptCleanup::Install()
{
    struct sigaction action {};
    action.sa_handler = RemoveAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started to ignore (as a background job's INT, or under nohup) stays ignored.
        struct sigaction current {};
        // Passing nullptr as the new action only reads the current disposition.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

InterruptCleanup::InterruptCleanup(const std::string& path)
{
    if (path.size() >= SlotPathSize) {
        return;
    }
    // The 0-to-1 exchange lets one registration claim a slot even when several threads register at
    // once. The name is copied with its terminating NUL before the state becomes 2, so the handler
    // never reads a half-written name.
    for (size_t k = 0; k < SlotCount; ++k) {
        int expected = 0;
        if (slots[k].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
            slots[k].state.store(2);
            slot_ = static_cast<int>(k);
            return;
        }
    }
}

InterruptCleanup::~InterruptCleanup()
{
    // slot_ stays -1 when no slot was taken. Storing 0 frees the slot but leaves the file in
    // place.
    if (slot_ >= 0) {
        slots[static_cast<size_t>(slot_)].state.store(0);
    }
}

InterruptsHeld::InterruptsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace tarvello
