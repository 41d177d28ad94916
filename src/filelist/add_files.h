// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"

#include <string>
#include <vector>

namespace tarvello {

inline constexpr const char* AddFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* AddFilesFilter = "HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|";

// Turns the open dialog's answer into full paths. One part (no NUL) is the path of the one chosen file, taken
// unchanged; otherwise the first part is the folder and every further part a name in it, each joined to the
// folder with "/" and repaired with RepairDriveRoot. An empty answer gives no paths.
std::vector<std::string> ParseMultiSelectResult(const std::string& result);

// Removes the doubled separator that joining a root folder with "/" leaves: every ":\\" becomes ":\"
// (left to right, case-sensitive), then a leading "//" becomes "/".
std::string RepairDriveRoot(const std::string& path);

// "Add HTM/HTML File(s)": lets the user choose files in the open dialog and appends their paths to the list.
// Every failure is reported for Form1.PushButton1_Click and the handler goes on with the next step.
void AddFiles(MainWindowContext& context);

} // namespace tarvello
