// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/interrupt_cleanup.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// What a replacement does with a link at the path it is given.
enum class LinkAtPath {
    Follow, // the file the link names is replaced (a user's save)
    Refuse, // the replacement fails (a file in a folder that others may write to)
};

// A new file that replaces the file at a path in one step. Its content goes to a file in the same folder
// that has no name until it is complete (an unnamed file where the file system offers one, else a hidden
// temporary name that is removed when the replacement is abandoned, and on an interruption where the program
// has InterruptCleanup installed), and only a complete file takes
// the target's name, so a failure at any point (or an abandoned replacement) leaves whatever was there
// exactly as it was. Only a regular file, or nothing, is replaced; a file the user may not write is refused
// (a file without any write permission counts as read-only even for the superuser, who may write anything
// else). The new file keeps the owner, group and permissions of the file it replaces; a new file gets the
// usual ones.
class ReplacementFile {
public:
    // Throws std::runtime_error with the reason when the target may not be replaced or the new file cannot
    // be made.
    explicit ReplacementFile(const std::string& path, LinkAtPath links = LinkAtPath::Follow);
    // Removes the new file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Throws std::runtime_error with the reason.
    void Write(std::string_view data);
    // Makes the new file durable and gives it the target's name. Throws std::runtime_error with the reason.
    void Commit();

    // The new file's own path, until it is committed.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    void OpenUnnamed();
    void OpenNamed();
    std::string FreeTemporaryName() const;
    void KeepOwnerAndMode();
    void LinkUnnamed();

    std::string requested_; // the path as given, for messages
    std::string target_;    // the file that is replaced
    std::string folder_;
    std::string temporary_; // the named temporary file, once it has a name
    int fd_ = -1;
    std::optional<InterruptCleanup> cleanup_; // removes the named temporary file if the program is interrupted
    bool unnamed_ = false;
    bool replacing_ = false;
    unsigned ownerId_ = 0;
    unsigned groupId_ = 0;
    unsigned mode_ = 0;
    bool committed_ = false;
};

} // namespace tarvello
