// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

// Per-user string values addressed by application name, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value, or the default when the key is absent.
    virtual std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                                   const std::string& defaultValue) = 0;
    // Stores the value at once, creating the section as needed.
    virtual void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

} // namespace tarvello::platform
