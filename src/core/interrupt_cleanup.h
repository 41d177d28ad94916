// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <csignal>
#include <string>

namespace tarvello {

// A file to be removed should the program be interrupted (INT, TERM, HUP) while the registration lives: the
// named temporary file of an unfinished replacement. The signal handler needs neither memory nor locks.
class InterruptCleanup {
public:
    // From now on INT, TERM and HUP remove every registered file, then end the process with 128 plus the
    // signal's number; a signal that the program was started to ignore stays ignored. For programs that have
    // no other use for these signals.
    static void Install();

    explicit InterruptCleanup(const std::string& path);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
    int slot_ = -1;
};

// Holds back INT, TERM and HUP for its lifetime, so that a file can be made and registered as one step.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace tarvello
