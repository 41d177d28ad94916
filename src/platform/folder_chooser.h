// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

// A modal chooser that accepts only file-system folders. Returns the folder path (no trailing separator
// except for the root folder) or "" when cancelled.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    virtual std::string Browse(const std::string& prompt) = 0;
};

} // namespace tarvello::platform
