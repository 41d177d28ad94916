// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/browser_route.h"

#include "join/file_outline.h"
#include "join/joined_document.h"
#include "join/part_job.h"
#include "join/table_of_contents.h"

#include <optional>
#include <stdexcept>

namespace tarvello::join {
namespace {

// How long one wait for a page blocks before the route yields again: short enough that the window stays
// responsive, long enough that a command line without an event loop does not spin.
constexpr auto WaitSlice = std::chrono::milliseconds(40);

// The wrapper of one file's part when the options ask for parts: its anchor for a table of contents, and in
// print a new page (the wrapper carries the break, so a break that the part's first element asks for itself
// falls on the same place and no empty page appears).
std::string PartOpening(const std::string& anchor, bool newPage)
{
    std::string opening = "<div";
    if (!anchor.empty()) {
        opening += " id=\"" + anchor + "\"";
    }
    if (newPage) {
        opening += " style=\"break-before:page\"";
    }
    return opening + ">";
}

// A new page in print for a part that keeps its look: the break goes on the part's own wrapper, which
// already carries the part's anchor, through a rule that outweighs the part's own rules for its <html>
// (those are aimed at the wrapper without specificity).
std::string KeptLookPageBreak(const std::string& anchor)
{
    return "<style>#" + anchor + "{break-before:page}</style>";
}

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
    const JoinOptions& options = context.options;
    // With every option off the document is exactly the blank document with the bodies appended. With any
    // option on it gets the first file's title, so its head is written once the first file is ready.
    const bool anyOption = AnyOptionOn(options);
    const bool inParts = options.pageBreaks || options.tableOfContents;
    JoinedDocument document(context.write);
    const bool keepLook = options.keepLook;
    const bool rewritten = keepLook || options.embed;
    if (!anyOption) {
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
    // A table of contents comes first, so every file's headings are read before the join begins.
    std::vector<FileOutline> outlines;
    std::optional<PartAnchors> anchors;
    if (options.tableOfContents) {
        steps.Run(154, [&] {
            outlines = ReadOutlines(paths, context.engine, context.doEvents);
            std::vector<std::string> reserved;
            for (const FileOutline& outline : outlines) {
                reserved.insert(reserved.end(), outline.reservedIds.begin(), outline.reservedIds.end());
            }
            anchors = PartAnchors::Avoiding(reserved);
            if (keepLook) {
                anchors = anchors->WithKeptLookParts();
            }
        });
    }
    // Each worker fills in only the facts of its own page, before the engine hands the page over.
    std::vector<PartFacts> facts(paths.size());
    const PartAnchors* headingAnchors = anchors ? &*anchors : nullptr;
    std::optional<PartJob> parts;
    if (rewritten) {
        steps.Run(keepLook ? 152 : 158, [&] {
            PartJobSettings settings;
            settings.keepLook = keepLook;
            settings.documentFolder = context.documentFolder;
            settings.embed = options.embed;
            settings.headingAnchors = anchors;
            parts.emplace(paths, settings);
            if (keepLook) {
                parts->SurveyPages(context.engine, context.doEvents);
            }
        });
    }
    // Whether every part comes in the wrappers of a join that keeps each file's look.
    const bool wrapped = keepLook && parts.has_value();
    engine::HtmlEngine engine(
        paths,
        [&](size_t index, const std::string& path, const engine::ParseLimits& limits) {
            if (parts) {
                return parts->Write(index, path, limits, &facts[index]);
            }
            if (!anyOption) {
                return PrepareForAppending(path, limits);
            }
            return PreparePart(path, limits, headingAnchors, static_cast<int>(index) + 1, facts[index]);
        },
        context.engine);

    bool begun = !anyOption;
    auto begin = [&] {
        steps.Run(152, [&] {
            begun = true;
            const std::string opening = wrapped ? parts->Opening() : BlankOpening();
            document.Begin(WithTitle(opening, anchors ? outlines.front().title : facts.front().title));
            if (anchors) {
                if (wrapped) {
                    // The parts' wrappers set the body's margin to nothing; the table keeps a body's margin.
                    document.Append("<style>:where(#" + anchors->Contents() + "){margin:8px}</style>");
                }
                document.Append(TableOfContentsHtml(outlines, paths, *anchors));
            }
        });
    };
    bool shownBefore = anchors.has_value(); // whether something printable precedes the next part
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
        if (!begun) {
            begin();
        }
        const size_t index = static_cast<size_t>(i - 1);
        // A part that shows nothing gets no page of its own: its break would leave a page empty.
        const bool visible = !failed && facts[index].visible;
        const bool newPage = options.pageBreaks && visible && shownBefore;
        shownBefore = shownBefore || visible;
        if (wrapped) {
            // The part's wrapper carries its anchor; a file that could not be joined keeps an empty anchor
            // for the table of contents to lead to.
            steps.Run(170, [&] {
                if (failed) {
                    if (anchors) {
                        document.Append(PartOpening(PartPlan::AnchorId(index), false) + "</div>");
                    }
                    return;
                }
                if (newPage) {
                    document.Append(KeptLookPageBreak(PartPlan::AnchorId(index)));
                }
                document.Append(*page);
                HandNotes(*parts, index, paths[index], context);
            });
        } else if (inParts) {
            steps.Run(170, [&] {
                document.Append(PartOpening(anchors ? anchors->Part(i) : std::string(), newPage));
                if (!failed) {
                    document.Append(*page);
                    if (parts) {
                        HandNotes(*parts, index, paths[index], context);
                    }
                }
                document.Append("</div>");
            });
        } else if (!failed) {
            steps.Run(170, [&] {
                document.Append(*page);
                if (parts) {
                    HandNotes(*parts, index, paths[index], context);
                }
            });
        }
        // One yield per file at least, so the window repaints its progress and stays responsive while
        // pages that were prepared ahead are appended one after another (the window turns its events at
        // most every few milliseconds, however often it is asked).
        steps.Run(174, [&] { context.doEvents(); });
    }

    if (!begun && n == 0) {
        steps.Run(152, [&] { document.Begin(wrapped ? parts->Opening() : BlankOpening()); });
    }
    steps.Run(178, [&] { context.createJobFile(); });
    steps.Run(180, [&] {
        document.Finish();
        context.completeJobFile();
    });
}

} // namespace tarvello::join
