// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/joined_document.h"

#include "engine/html_engine.h"
#include "engine/html_serializer.h"

namespace tarvello::join {
namespace {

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
    return AsAppended(engine::BodyContent(engine::LoadHtmlFile(path, limits)), limits);
}

std::string AsAppended(std::string bodyContent, const engine::ParseLimits& limits)
{
    return engine::SerializedBodyFragment(std::move(bodyContent), Blank().body, limits);
}

} // namespace tarvello::join
