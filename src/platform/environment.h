// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

namespace tarvello::platform {

class Environment {
public:
    virtual ~Environment() = default;
    // The folder that holds the program and the files that ship beside it.
    virtual std::string ProgramFolder() = 0;
    // An environment variable, or nothing when it is not set.
    virtual std::optional<std::string> Variable(const std::string& name) = 0;
};

} // namespace tarvello::platform
