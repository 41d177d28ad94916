// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/table_of_contents.h"

#include "engine/html_serializer.h"

namespace tarvello::join {
namespace {

void AppendLink(std::string& out, const std::string& id, const std::string& text)
{
    out += "<a href=\"#";
    engine::AppendEscaped(out, id, true);
    out += "\">";
    engine::AppendEscaped(out, text, false);
    out += "</a>";
}

// The headings of one file as nested lists: a deeper level opens a list inside the entry before it, a
// shallower one closes the lists deeper than itself.
void AppendHeadings(std::string& out, const FileOutline& outline, const PartAnchors& anchors, int position)
{
    std::vector<int> open; // the levels of the lists that are open, innermost last
    for (size_t k = 0; k < outline.headings.size(); ++k) {
        const OutlineHeading& heading = outline.headings[k];
        if (heading.text.empty()) {
            continue;
        }
        while (!open.empty() && open.back() > heading.level) {
            out += "</li></ul>";
            open.pop_back();
        }
        if (!open.empty() && open.back() == heading.level) {
            out += "</li>\n";
        } else {
            out += "\n<ul>";
            open.push_back(heading.level);
        }
        out += "<li>";
        AppendLink(out, anchors.Heading(position, static_cast<int>(k) + 1), heading.text);
    }
    for (; !open.empty(); open.pop_back()) {
        out += "</li></ul>";
    }
}

} // namespace

std::string TableOfContentsHtml(const std::vector<FileOutline>& outlines, const std::vector<std::string>& paths,
                                const PartAnchors& anchors)
{
    std::string out = "<nav id=\"" + anchors.Contents() + "\"><ul>\n";
    for (size_t k = 0; k < outlines.size() && k < paths.size(); ++k) {
        const int position = static_cast<int>(k) + 1;
        out += "<li>";
        AppendLink(out, anchors.Part(position), EntryText(outlines[k], paths[k]));
        AppendHeadings(out, outlines[k], anchors, position);
        out += "</li>\n";
    }
    out += "</ul></nav>";
    return out;
}

} // namespace tarvello::join
