// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"
#include "engine/html_engine.h"
#include "join/join_options.h"
#include "join/join_windows.h"
#include "join/word_route.h"

namespace tarvello::join {

// "Start Joining": joins every listed file, in list order, into one HTML document and hands it to the
// preview window. When any listed file was saved by Word, the whole list goes through the Word route;
// otherwise every file's body content is appended to a blank document's body. Every failure is reported for
// Form1.PushButton2_Click with its step's number and the job goes on. While it runs the list cannot change,
// and a second "Start Joining" (or another long operation) is refused.
void StartJoining(MainWindowContext& context, WordRoute& word, JoinWindows& windows, const JoinOptions& options,
                  const engine::HtmlEngineSettings& engineSettings = {});

} // namespace tarvello::join
