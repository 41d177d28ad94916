// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello {

// True when the file system can tell the path's last-modification time: files and folders exist, an empty
// path, a missing path or a dangling link do not. Never throws.
bool FileExists(const std::string& path);

// Creates the file, or empties an existing one, and writes the content (UTF-8, no byte-order mark).
// A link in the last component is not followed. Throws std::runtime_error with the reason on failure.
void WriteTextFile(const std::string& path, const std::string& content);

// Like WriteTextFile, but only creates: fails when anything, a link included, already has the name.
void WriteNewTextFile(const std::string& path, const std::string& content);

// Replaces the file at path with the content so that a failure at any point leaves whatever was there
// exactly as it was: the content goes to a new file in the same folder, which is then renamed over the
// target. A link at path is followed, so the file it names is replaced. Throws on failure.
void ReplaceFileContent(const std::string& path, const std::string& content);

// Deletes every file that matches path, whose last component may hold the wildcards * and ?
// (letter case ignored). Folders are never deleted. Every failure is ignored.
void DeleteFiles(const std::string& pathPattern);

} // namespace tarvello
