// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <set>
#include <string>
#include <sys/types.h>
#include <utility>

namespace tarvello {

// The folders one scan of a folder tree has taken, by device and inode, so that a folder reached again
// through a link (a loop back up the tree, or two links to one folder) is not entered a second time.
class EnteredFolders {
public:
    // Records the folder the path leads to (links followed). True when it was not recorded before; also true
    // when the folder cannot be examined, so that the listing reports the failure.
    bool Enter(const std::string& folder);

private:
    std::set<std::pair<dev_t, ino_t>> entered_;
};

} // namespace tarvello
