// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/background_stream.h"

namespace tarvello::engine {
namespace {

// Add waits only while the queued bytes are already at or above this bound, so one large piece can
// push the total past it: with 3 MiB queued, a 2 MiB piece is still taken and 5 MiB are then
// queued.
constexpr size_t QueueCapacity = 4 * 1024 * 1024;

} // namespace

// The initializers run in the order the fields are declared, and thread_ comes last, so Run starts
// only after every field it reads is built.
BackgroundStream::BackgroundStream(BodyContentStream& stream)
    : stream_(stream)
    , thread_([this] { Run(); })
{}

BackgroundStream::~BackgroundStream()
{
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
    // After Finish has joined the thread, it is no longer joinable, so it is not joined twice.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundStream::ThrowIfFailed()
{
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void BackgroundStream::Add(std::string html)
{
    std::unique_lock lock(mutex_);
    // A failure also ends the wait, so that Add throws instead of waiting forever on a queue that
    // no thread drains.
    changed_.wait(lock, [&] { return queued_ < QueueCapacity || failure_; });
    ThrowIfFailed();
    queued_ += html.size();
    queue_.push_back(std::move(html));
    lock.unlock();
    changed_.notify_all();
}

void BackgroundStream::Finish()
{
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    // Run calls the stream's Finish, so a failure there reaches the caller only through failure_
    // once the thread has been joined.
    thread_.join();
    ThrowIfFailed();
}

void BackgroundStream::Run()
{
    try {
        for (;;) {
            std::string html;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || finishing_ || abandoned_; });
                // This is checked before the queue, so the destructor drops what is still queued
                // instead of parsing it.
                if (abandoned_) {
                    return;
                }
                if (queue_.empty()) {
                    break; // finishing, and everything was parsed
                }
                html = std::move(queue_.front());
                queue_.pop_front();
                queued_ -= html.size();
            }
            // This wakes an Add that waits for room now that these bytes have left the queue.
            changed_.notify_all();
            // The piece is parsed outside the lock, so Add can go on queueing while it is parsed.
            stream_.Add(std::move(html));
        }
        stream_.Finish();
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    // This wakes an Add that waits on a full queue, so that it sees the failure.
    changed_.notify_all();
}

} // namespace tarvello::engine
