#include "join/browser_route.h"

#include "join/file_outline.h"
#include "join/joined_document.h"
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
        });
    }
    // Each worker fills in only the facts of its own page, before the engine hands the page over.
    std::vector<PartFacts> facts(paths.size());
    const PartAnchors* headingAnchors = anchors ? &*anchors : nullptr;
    engine::HtmlEngine engine(
        paths,
        [&](size_t index, const std::string& path, const engine::ParseLimits& limits) {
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
            document.Begin(WithTitle(BlankOpening(), anchors ? outlines.front().title : facts.front().title));
            if (anchors) {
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
        if (inParts) {
            // A part that shows nothing gets no page of its own: its break would leave a page empty.
            const bool visible = !failed && facts[static_cast<size_t>(i - 1)].visible;
            const bool newPage = options.pageBreaks && visible && shownBefore;
            shownBefore = shownBefore || visible;
            steps.Run(170, [&] {
                document.Append(PartOpening(anchors ? anchors->Part(i) : std::string(), newPage));
                if (!failed) {
                    document.Append(*page);
                }
                document.Append("</div>");
            });
        } else if (!failed) {
            steps.Run(170, [&] { document.Append(*page); });
        }
        // One yield per file at least, so the window repaints its progress and stays responsive while
        // pages that were prepared ahead are appended one after another.
        steps.Run(174, [&] { context.doEvents(); });
    }

    if (!begun && n == 0) {
        steps.Run(152, [&] { document.Begin(); });
    }
    steps.Run(178, [&] { context.createJobFile(); });
    steps.Run(180, [&] {
        document.Finish();
        context.completeJobFile();
    });
}

} // namespace tarvello::join
