// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"

#include <string>
#include <vector>

namespace tarvello {

inline constexpr const char* AddFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* AddFilesFilter = "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|";

// Removes the doubled separator that joining a root folder with "/" leaves: every ":\\" becomes ":\"
// (left to right, case-sensitive), then a leading "//" becomes "/".
std::string RepairDriveRoot(const std::string& path);

// "Add HTM/HTML File(s)": lets the user choose files in the open dialog and appends their paths, exactly as
// the dialog gives them, to the list. Every failure is reported for Form1.PushButton1_Click and the handler
// goes on with the next step. Refused without a word while the list is locked.
void AddFiles(MainWindowContext& context);

} // namespace tarvello
