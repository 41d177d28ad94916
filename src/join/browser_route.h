#pragma once

#include "app/handler_steps.h"
#include "platform/browser_control.h"

#include <functional>
#include <string>

namespace tarvello::join {

// What the browser route of "Start Joining" works with; the numbered steps report through steps.
struct BrowserRouteContext {
    HandlerSteps& steps;                    // report-and-go-on, numbers as in the job's table
    platform::BrowserControl& webBrowser1;  // the result document
    platform::BrowserControl& webBrowser2;  // loads each file
    std::function<int()> count;             // the file list's Count, read anew where the job says
    std::function<std::string(int)> pathAt; // 1-based
    std::function<void()> doEvents;         // yield once
    std::function<void(int)> progress;      // ProgressBar1 := i / Count * 100 (double, truncated to int)
    std::string jobFilePath;
};

// Steps 152 to 182: a blank document in webBrowser1, every listed file loaded in webBrowser2 and its
// body content appended to the blank document's body, in list order; then the whole document, with its
// "about:" src prefixes removed, written to the job file.
void RunBrowserRoute(BrowserRouteContext& context);

} // namespace tarvello::join
