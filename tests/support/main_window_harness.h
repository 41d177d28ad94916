// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"
#include "filelist/file_list.h"
#include "support/fake_platform.h"

namespace tarvello::testing {

// A main window's handler context made of scripted fakes.
struct MainWindowHarness {
    FakePlatform fake;
    FileList list;
    RecordingReporter reporter;
    FakePointer pointer;
    RunningOperation running;
    MainWindowContext context{list, fake.platform, reporter, pointer, running};
};

} // namespace tarvello::testing
