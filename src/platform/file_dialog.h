// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

// The open and save dialogs. Filters use the "Description|pattern;pattern|...|" form.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    // Several files may be chosen. Returns "" when cancelled, the full path for one file, and otherwise
    // the folder followed by each chosen name, all separated by one NUL character.
    virtual std::string ShowOpen(const std::string& title, const std::string& filter) = 0;

    // Returns the chosen path exactly as typed (no extension added), or "" when cancelled.
    // The dialog asks nothing about overwriting.
    virtual std::string ShowSave(const std::string& title, const std::string& filter) = 0;
};

} // namespace tarvello::platform
