// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

// Opens an address or a folder with the desktop's default program, without waiting for it.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool OpenFolder(const std::string& folder) = 0;
};

} // namespace tarvello::platform
