// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_services.h"

namespace tarvello::qt {

// The program's outside world: every platform interface backed by Qt.
class QtPlatform {
public:
    QtPlatform() = default;
    // Copying is forbidden because platform_ refers to this object's own members. A copy would
    // still point at the original's members.
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    // The reference stays valid only as long as this QtPlatform lives.
    platform::Platform& Get() { return platform_; }

private:
    QtMessageBox messageBox_;
    QtInputBox inputBox_;
    QtFileDialog fileDialog_;
    QtFolderChooser folderChooser_;
    QtShell shell_;
    QtEventLoop eventLoop_;
    SteadyClock clock_;
    TimeSeededRandom random_;
    QtCursorPosition cursor_;
    QtClipboard clipboard_;
    QtEnvironment environment_;
    QtSettingsStore settings_;
    // Declared after every member it refers to, so they are constructed before it and destroyed
    // after it.
    platform::Platform platform_{messageBox_, inputBox_, fileDialog_, folderChooser_, shell_,       eventLoop_,
                                 clock_,      random_,   cursor_,     clipboard_,     environment_, settings_};
};

} // namespace tarvello::qt
