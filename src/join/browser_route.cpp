// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/browser_route.h"

#include "join/joined_document.h"

#include <optional>
#include <stdexcept>

namespace tarvello::join {
namespace {

// How long one wait for a page blocks before the route yields again: short enough that the window stays
// responsive, long enough that a command line without an event loop does not spin.
constexpr auto WaitSlice = std::chrono::milliseconds(40);

} // namespace

void RunBrowserRoute(BrowserRouteContext& context)
{
    HandlerSteps& steps = context.steps;
    JoinedDocument document(context.write);
    steps.Run(152, [&] { document.Begin(); });

    int n = 0;
    std::vector<std::string> paths;
    steps.Run(158, [&] {
        n = context.list.Count();
        paths.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            paths.push_back(context.list.PathAt(i));
        }
    });
    engine::HtmlEngine engine(paths, PrepareForAppending, context.engine);

    for (int i = 1; i <= n; ++i) {
        steps.Run(160, [&] {
            const int count = context.list.Count();
            if (count == 0) {
                throw std::runtime_error("Division by zero.");
            }
            const double percent = static_cast<double>(i) / count * 100.0;
            context.progress(i, static_cast<int>(percent));
        });
        // The wait loop: test that the page is not ready, yield, test again. A page that failed is
        // reported once and contributes nothing; a failed test would otherwise be reported forever.
        std::optional<std::string> page;
        bool failed = false;
        for (;;) {
            const int failuresBefore = steps.Failures();
            const bool notReady = steps.Test(166, [&] {
                page = engine.Take(static_cast<size_t>(i - 1), WaitSlice);
                return !page.has_value();
            });
            if (steps.Failures() != failuresBefore) {
                failed = true;
                break;
            }
            if (!notReady) {
                break;
            }
            steps.Run(168, [&] { context.doEvents(); });
        }
        if (!failed) {
            steps.Run(170, [&] { document.Append(*page); });
        }
        // One yield per file at least, so the window repaints its progress and stays responsive while
        // pages that were prepared ahead are appended one after another.
        steps.Run(174, [&] { context.doEvents(); });
    }

    steps.Run(178, [&] { context.createJobFile(); });
    steps.Run(180, [&] {
        document.Finish();
        context.completeJobFile();
    });
}

} // namespace tarvello::join
