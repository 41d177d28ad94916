// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/cursor_position.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/file_dialog.h"
#include "platform/folder_chooser.h"
#include "platform/input_box.h"
#include "platform/message_box.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"
#include "platform/shell.h"

namespace tarvello::platform {

// Every outside component that handler code reaches. The program fills it with the Qt implementations,
// tests with scripted fakes.
struct Platform {
    MessageBox& messageBox;
    InputBox& inputBox;
    FileDialog& fileDialog;
    FolderChooser& folderChooser;
    Shell& shell;
    EventLoop& eventLoop;
    Clock& clock;
    RandomSource& random;
    CursorPosition& cursor;
    Clipboard& clipboard;
    Environment& environment;
    SettingsStore& settings;
};

} // namespace tarvello::platform
