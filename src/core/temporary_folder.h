// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {
class Environment;
}

namespace tarvello {

// The folder for the job file and the preview files: TEMP when it is set and not empty; otherwise a private
// folder "tarvello-<uid>" inside TMPDIR or /tmp, made with mode 0700 and used only when it is a real folder
// (not a link) owned by this user, so that nobody else can plant files in it. Throws when that cannot be had.
std::string TemporaryFolder(platform::Environment& environment);

} // namespace tarvello
