// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"
#include "core/listed_files.h"
#include "core/running_operation.h"
#include "platform/platform.h"
#include "platform/window_pointer.h"

namespace tarvello {

// What the main window's handlers work with: the list, the outside world, the failure report, the window's
// pointer setting and the one-long-operation-at-a-time guard.
struct MainWindowContext {
    ListedFiles& fileList;
    platform::Platform& platform;
    FailureReporter& reporter;
    platform::WindowPointer& pointer;
    RunningOperation& running;
};

} // namespace tarvello
