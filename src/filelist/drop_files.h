// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"

#include <string>
#include <vector>

namespace tarvello {

// A drop of files and folders onto the list, handled in the order of the drop: a file is appended unchanged
// whatever its name; a folder appends every file of its tree except names starting with "~". Entries always
// go to the end of the list. Refused without a word while another long operation runs; the busy pointer shows
// while the drop is handled. Every failure is reported for Form1.ListView1_OLEDragDrop and the handler goes on
// with the next step.
void DropPaths(MainWindowContext& context, const std::vector<std::string>& paths);

// The files and folders named on the command line, handled as a drop is, except that a folder adds the files
// of the default extension ("htm", which takes ".html" too), as "Add All HTML File(s) In Folder" does. Failures
// are reported for Form1.CommandLine.
void AddStartupPaths(MainWindowContext& context, const std::vector<std::string>& paths);

} // namespace tarvello
