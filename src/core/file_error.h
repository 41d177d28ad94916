// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tarvello {

// The failure of writing a file, in the words every file procedure uses.
inline std::runtime_error WriteError(const std::string& path, int error)
{
    if (error == ELOOP) {
        return std::runtime_error("Cannot write \"" + path + "\": it is a link, which is not followed.");
    }
    return std::runtime_error("Cannot write \"" + path + "\": " + std::strerror(error) + ".");
}

} // namespace tarvello
