// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

namespace tarvello {

class FailureReporter;
namespace platform {
class FileDialog;
class MessageBox;
} // namespace platform

// "Save Results": asks for an output file, asks before replacing an existing one, writes the document text
// as it is at that moment and confirms with "Done.". The file is replaced in one step (written beside it,
// then renamed over it), so a failed write leaves an existing file exactly as it was, and a failure is
// reported instead of "Done.".
void SaveResults(platform::FileDialog& dialog, platform::MessageBox& messageBox, FailureReporter& reporter,
                 const std::function<std::string()>& documentText);

// The same, with the document text as it is to be written to the chosen path.
void SaveResults(platform::FileDialog& dialog, platform::MessageBox& messageBox, FailureReporter& reporter,
                 const std::function<std::string(const std::string& path)>& documentTextFor);

// The document text to write at path: a document whose relative addresses lead from documentFolder (empty:
// they are the pages' own) gets them rewritten to lead from path's folder.
std::string DocumentTextFor(const std::string& text, const std::string& documentFolder, const std::string& path);

} // namespace tarvello
