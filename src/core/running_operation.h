// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello {

// The one long operation (a join, a folder scan, a drop) that may run at a time. Long operations yield to the
// event loop, so without this a second click could start another one inside the first.
class RunningOperation {
public:
    bool Active() const { return active_; }

private:
    friend class OperationScope;
    bool active_ = false;
};

// Claims the running operation for its lifetime when no other operation holds it.
class OperationScope {
public:
    explicit OperationScope(RunningOperation& running)
        : running_(running)
        , acquired_(!running.active_)
    {
        running_.active_ = true;
    }
    ~OperationScope()
    {
        if (acquired_) {
            running_.active_ = false;
        }
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // False when another operation was already running: the caller must then do nothing.
    bool Acquired() const { return acquired_; }

private:
    RunningOperation& running_;
    bool acquired_;
};

} // namespace tarvello
