// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"
#include "filelist/entered_folders.h"
#include "platform/folder_chooser.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvello {

inline constexpr const char* ExtensionPrompt = "Enter file extension to load:\r\r"
                                               "(* for all files, txt for all txt files, doc for all doc files, etc.)";
inline constexpr const char* DefaultExtension = "htm";
inline constexpr const char* FolderPrompt = "Please select folder:";

// The names of the files in a folder that match a pattern (* and ?, letters in either case, a three-character
// extension also taking longer ones), hidden files included, folders left out, in listing order. The folder
// may end in "/" or not. Every call lists on its own; throws std::runtime_error when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

// Appends the folders below the entries of a folder list (each ending in "/") to its end, breadth-first: all
// folders one level below the entries, grouped by parent in the parents' order and each group in listing
// order, then those two levels below, and so on (only one level when recurse is false). Names starting with
// "." (hidden) or holding "?" are not entered; links to folders are followed, but a folder that the scan has
// entered already is not entered again. A folder that cannot be read adds no subfolders (listing its files
// then reports it). Yields through doEvents once per folder read, per entry and per folder added.
void ExpandSubfolders(std::vector<std::string>& folders, bool recurse, const std::function<void()>& doEvents,
                      EnteredFolders& entered);
// The same, as one scan of its own.
void ExpandSubfolders(std::vector<std::string>& folders, bool recurse, const std::function<void()>& doEvents);

// The first entry of a folder list for a chosen or dropped folder: the folder and "/". The root folder "/"
// gives "//", which RepairDriveRoot mends in every path built from it; other trailing separators are dropped
// first, so that no other path gets a doubled one.
std::string FolderListEntry(const std::string& folder);

// Asks the user for a folder; returns its path, or "" when the user cancelled.
std::string BrowseForFolder(platform::FolderChooser& chooser, const std::string& prompt);

// "Add All HTML File(s) In Folder": asks for an extension and a folder and appends every file with that
// extension in the folder's tree, except names starting with "~". Refused without a word while another long
// operation runs. Every failure is reported for Form1.PushButton3_Click, with the folder-list entry and the
// file name at hand, and the handler goes on with the next step.
void AddAllFilesInFolder(MainWindowContext& context);

} // namespace tarvello
