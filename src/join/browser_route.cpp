// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/browser_route.h"

#include "join/joined_document.h"
#include "join/part_job.h"

#include <optional>
#include <stdexcept>

namespace tarvello::join {
namespace {

// How long one wait for a page blocks before the route yields again: short enough that the window stays
// responsive, long enough that a command line without an event loop does not spin.
constexpr auto WaitSlice = std::chrono::milliseconds(40);

// The problems the job worked around in one part: to the context's note, or else reported as a failure.
void HandNotes(PartJob& parts, size_t index, const std::string& path, const BrowserRouteContext& context)
{
    const std::vector<std::string> notes = parts.TakeNotes(index);
    if (context.note) {
        for (const std::string& note : notes) {
            context.note(path, note);
        }
        return;
    }
    if (!notes.empty()) {
        std::string text;
        for (const std::string& note : notes) {
            text += (text.empty() ? "" : "\n") + note;
        }
        throw std::runtime_error(text);
    }
}

} // namespace

void RunBrowserRoute(BrowserRouteContext& context)
{
    HandlerSteps& steps = context.steps;
    JoinedDocument document(context.write);
    const bool keepLook = context.options.keepLook;
    const bool rewritten = keepLook || context.options.embed;
    if (!keepLook) {
        steps.Run(152, [&] { document.Begin(); });
    }

    int n = 0;
    std::vector<std::string> paths;
    steps.Run(158, [&] {
        n = context.list.Count();
        paths.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            paths.push_back(context.list.PathAt(i));
        }
    });
    std::optional<PartJob> parts;
    engine::HtmlEngine::PrepareListedPage prepare = [](size_t, const std::string& path,
                                                       const engine::ParseLimits& limits) {
        return PrepareForAppending(path, limits);
    };
    if (rewritten) {
        steps.Run(keepLook ? 152 : 158, [&] {
            PartJobSettings settings;
            settings.keepLook = keepLook;
            settings.documentFolder = context.documentFolder;
            settings.embed = context.options.embed;
            parts.emplace(paths, settings);
            if (keepLook) {
                parts->SurveyPages(context.engine, context.doEvents);
                document.Begin(parts->Opening());
            }
        });
        if (parts) {
            prepare = [&](size_t index, const std::string& path, const engine::ParseLimits& limits) {
                return parts->Write(index, path, limits);
            };
        }
    }
    engine::HtmlEngine engine(paths, prepare, context.engine);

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
            steps.Run(170, [&] {
                document.Append(*page);
                if (parts) {
                    HandNotes(*parts, static_cast<size_t>(i - 1), paths[static_cast<size_t>(i - 1)], context);
                }
            });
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
