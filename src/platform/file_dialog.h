// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

namespace tarvello::platform {

// The open and save dialogs. Filters use the "Description|pattern;pattern|...|" form.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    // Several files may be chosen, only files that exist. Returns the full path of every chosen file, in the
    // dialog's order (the files may lie in several folders); nothing when cancelled.
    virtual std::vector<std::string> ShowOpen(const std::string& title, const std::string& filter) = 0;

    // Returns the chosen path exactly as typed (no extension added), or "" when cancelled.
    // The dialog asks nothing about overwriting.
    virtual std::string ShowSave(const std::string& title, const std::string& filter) = 0;
};

} // namespace tarvello::platform
