// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/joined_document.h"

#include "engine/background_stream.h"
#include "engine/body_content_stream.h"
#include "engine/html_engine.h"
#include "engine/html_serializer.h"

#include <optional>

namespace tarvello::join {
namespace {

// Pages from this size on are parsed twice at once, on two threads.
constexpr size_t BackgroundParseFrom = 1024 * 1024;

// The blank document, serialized once and cut where appended content goes.
struct BlankDocument {
    std::string opening;
    std::string closing;
    engine::BodyContext body;

    BlankDocument()
    {
        const engine::HtmlDocument blank = engine::HtmlDocument::Parse(engine::BlankDocumentHtml);
        std::string html;
        engine::SerializeNode(blank.DocumentElement(), html);
        const size_t bodyEnd = html.rfind("</body>");
        opening = html.substr(0, bodyEnd);
        closing = html.substr(bodyEnd);
        body = engine::BodyContext::Of(blank);
    }
};

const BlankDocument& Blank()
{
    static const BlankDocument blank;
    return blank;
}

} // namespace

JoinedDocument::JoinedDocument(std::function<void(std::string_view)> write)
    : fixUp_(std::move(write))
{}

void JoinedDocument::Begin()
{
    fixUp_.Add(Blank().opening);
}

void JoinedDocument::Begin(std::string_view opening)
{
    fixUp_.Add(opening);
}

void JoinedDocument::Append(std::string_view contribution)
{
    fixUp_.Add(contribution);
}

void JoinedDocument::Finish()
{
    fixUp_.Add(Blank().closing);
    fixUp_.Finish();
}

std::string PrepareForAppending(const std::string& path, const engine::ParseLimits& limits)
{
    std::string html = engine::LoadHtmlText(path, limits);
    std::string contribution;
    contribution.reserve(html.size() + html.size() / 8);
    // The page's body content goes, part by part as it becomes final, into the parse in the blank document's
    // body, so that neither parse ever holds a long page as one tree. For a long page that second parse runs
    // on a thread of its own, beside the first.
    engine::BodyContentStream appended = engine::BodyContentStream::ForBodyFragment(
        Blank().body, [&](std::string_view part) { contribution += part; }, limits);
    std::optional<engine::BackgroundStream> background;
    if (html.size() >= BackgroundParseFrom) {
        background.emplace(appended);
    }
    engine::BodyContentStream page = engine::BodyContentStream::ForDocument(
        [&](std::string_view part) {
            if (background) {
                background->Add(std::string(part));
            } else {
                appended.Add(std::string(part));
            }
        },
        limits);
    page.Add(std::move(html));
    page.Finish();
    if (background) {
        background->Finish();
    } else {
        appended.Finish();
    }
    return contribution;
}

std::string AsAppended(std::string bodyContent, const engine::ParseLimits& limits)
{
    return engine::SerializedBodyFragment(std::move(bodyContent), Blank().body, limits);
}

} // namespace tarvello::join
