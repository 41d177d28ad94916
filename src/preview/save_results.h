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

} // namespace tarvello
