// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/word_route.h"

#include "core/ascii.h"
#include "core/shared_procedures.h"
#include "engine/html_engine.h"
#include "engine/html_serializer.h"
#include "engine/read_whole_file.h"
#include "join/file_outline.h"
#include "join/word_marker_lookahead.h"
#include "word/document_content.h"

namespace tarvello::join {

namespace {

// Puts a <title> at the end of the saved document's head.
void AddTitle(const std::string& jobFilePath, const std::string& title)
{
    if (title.empty()) {
        return;
    }
    std::string html = engine::ReadFileBytes(jobFilePath);
    const size_t headEnd = FindIgnoringAsciiCase(html, "</head>");
    if (headEnd == std::string::npos) {
        return;
    }
    std::string element = "<title>";
    engine::AppendEscaped(element, title, false);
    element += "</title>\n";
    html.insert(headEnd, element);
    ReplaceFileContent(jobFilePath, html);
}

} // namespace

bool IsWordHtml(const std::string& path)
{
    // The marker is ASCII, and making UTF-8 well-formed never adds, drops or joins ASCII bytes: only a
    // UTF-16 file needs its text decoded before the search.
    std::string bytes = engine::ReadWholeFileBytes(path);
    if (!bytes.empty() &&
        (static_cast<unsigned char>(bytes[0]) == 0xFF || static_cast<unsigned char>(bytes[0]) == 0xFE)) {
        bytes = engine::FileTextOf(std::move(bytes));
    }
    return FindIgnoringAsciiCase(bytes, word::WordMarker) != std::string_view::npos;
}

bool ScanForWordMarker(HandlerSteps& steps, const ListedFiles& list, const std::function<void()>& doEvents,
                       unsigned workers)
{
    bool wordFlag = false;
    steps.Run(108, [&] { wordFlag = false; });
    const int last = list.Count();
    // The files are read ahead, several at once; the scan still takes their answers in list order. A path
    // the list cannot give here is asked for again by the scan, which reports it.
    std::vector<std::string> listed;
    listed.reserve(static_cast<size_t>(std::max(last, 0)));
    for (int i = 1; i <= last; ++i) {
        try {
            listed.push_back(list.PathAt(i));
        } catch (const std::exception&) {
            listed.emplace_back();
        }
    }
    WordMarkerLookahead lookahead(std::move(listed), workers);
    for (int i = 1; i <= last; ++i) { // 110, 120
        std::string path;
        steps.Run(112, [&] { doEvents(); });
        steps.Run(114, [&] { path = list.PathAt(i); });
        const auto index = static_cast<size_t>(i - 1);
        if (steps.Test(116, [&] {
                if (path != lookahead.Path(index)) {
                    return IsWordHtml(path);
                }
                for (;;) {
                    if (const auto found = lookahead.Found(index, std::chrono::milliseconds(5))) {
                        return *found;
                    }
                    doEvents();
                }
            })) {
            steps.Run(118, [&] { wordFlag = true; });
            break;
        }
    }
    return wordFlag;
}

void RunWordRoute(WordRouteContext& context)
{
    HandlerSteps& steps = context.steps;
    const ListedFiles& list = context.list;
    // The job starts from the first document that is copied: a file that could not be copied before it
    // would otherwise start the result with an empty document, its page break and no body attributes.
    bool started = false;
    for (int i = 1, last = list.Count(); i <= last; ++i) { // 124, 150
        std::string path;
        steps.Run(126, [&] { context.progress(i, static_cast<int>(static_cast<double>(i) / list.Count() * 100.0)); });
        steps.Run(128, context.busy);
        steps.Run(130, [&] { path = list.PathAt(i); });
        steps.Run(132, context.busy);
        const bool copied = steps.Run(134, [&] { context.word.WordCopyFile(path); });
        steps.Run(136, context.busy);
        if (!copied && !started) {
            // Nothing to start from yet: the next file that is copied starts the job.
        } else if (steps.Test(138, [&] { return !started; })) {
            started = steps.Run(140, [&] { context.word.WordStartJoin(context.jobFilePath); });
        } else if (steps.Test(142, [&] { return i == list.Count(); })) {
            steps.Run(144, [&] { context.word.WordAppendLast(context.jobFilePath); });
        } else {
            steps.Run(146, [&] {
                if (context.options.pageBreaks) {
                    context.word.WordAppendMiddleAndBreak(context.jobFilePath);
                } else {
                    context.word.WordAppendMiddle(context.jobFilePath);
                }
            });
        }
        steps.Run(148, context.busy);
    }
    const ListedFiles& titled = context.listed != nullptr ? *context.listed : list;
    if (AnyOptionOn(context.options) && titled.Count() > 0) {
        steps.Run(151, [&] {
            if (FileExists(context.jobFilePath)) {
                const engine::ParseLimits limits{std::chrono::steady_clock::now() + std::chrono::seconds(60), {}};
                AddTitle(context.jobFilePath, DocumentTitle(engine::LoadHtmlFile(titled.PathAt(1), limits)));
            }
        });
    }
}

} // namespace tarvello::join
