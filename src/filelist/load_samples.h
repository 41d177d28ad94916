// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"

namespace tarvello {

inline constexpr const char* OpenSamplesQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that you can view "
    "them before working with them)?";

// "Load Sample/Example Files": appends every file of the "Samples" folder beside the program (no subfolders,
// no name skipped), then offers to open that folder in the desktop's file browser. Every failure is reported
// for Form1.PushButton8_Click and the handler goes on.
void LoadSamples(MainWindowContext& context);

} // namespace tarvello
