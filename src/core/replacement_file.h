// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello {

// A new file that replaces the file at a path in one step. Its content goes to a new file in the same
// folder, and only a complete file is renamed over the target, so a failure at any point (or an
// abandoned replacement) leaves whatever was there exactly as it was. A link at the path is followed, so
// the file it names is replaced. The new file keeps the permissions of the file it replaces; a new file
// gets the usual ones.
class ReplacementFile {
public:
    // Throws std::runtime_error with the reason when the new file cannot be made.
    explicit ReplacementFile(const std::string& path);
    // Removes the new file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Throws std::runtime_error with the reason.
    void Write(std::string_view data);
    // Makes the new file durable and renames it over the target. Throws std::runtime_error with the reason.
    void Commit();

    // The new file's own path, until it is committed.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    std::string requested_; // the path as given, for messages
    std::string target_;    // the file that is replaced
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace tarvello
