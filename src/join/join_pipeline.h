#pragma once

#include "app/main_window_context.h"
#include "join/join_windows.h"
#include "join/word_route.h"
#include "platform/browser_control.h"

namespace tarvello::join {

// The two hidden browser controls of the main window and the word processor behind the Word route.
struct JoinEngines {
    platform::BrowserControl& webBrowser1; // holds the result document
    platform::BrowserControl& webBrowser2; // loads each listed file
    WordRoute& word;
};

// "Start Joining": joins every listed file, in list order, into one HTML document and hands it to the
// preview window. When any listed file was saved by Word, the whole list goes through the Word route;
// otherwise every file's body content is appended to a blank document's body. Every failure is reported for
// Form1.PushButton2_Click with its step's number and the job goes on. While it runs the list cannot change,
// and a second "Start Joining" (or another long operation) is refused.
void StartJoining(MainWindowContext& context, JoinEngines& engines, JoinWindows& windows);

} // namespace tarvello::join
