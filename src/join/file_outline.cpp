// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/file_outline.h"

#include <filesystem>

namespace tarvello::join {
namespace {

using engine::HtmlNode;
using engine::HtmlNodeKind;

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends text with every run of white space as one space; Collapsed trims the ends.
void AppendCollapsing(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (!IsAsciiSpace(c)) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The node after `node` in tree order; its descendants are skipped when `descend` is false. Template contents
// are never entered: they are not part of the rendered document.
HtmlNode Next(HtmlNode node, HtmlNode root, bool descend)
{
    if (descend && !node.IsHtml("template") && node.FirstChild()) {
        return node.FirstChild();
    }
    while (node && node != root) {
        if (node.NextSibling()) {
            return node.NextSibling();
        }
        node = node.Parent();
    }
    return HtmlNode();
}

// Calls visit for every element below root in tree order.
template <typename Visit>
void ForEachElement(HtmlNode root, Visit&& visit)
{
    for (HtmlNode node = root ? root.FirstChild() : HtmlNode(); node; node = Next(node, root, true)) {
        if (node.Kind() == HtmlNodeKind::Element) {
            visit(node);
        }
    }
}

// 1 to 6 for an HTML heading, else 0.
int HeadingLevel(HtmlNode node)
{
    if (node.Namespace() != engine::HtmlNamespace::Html) {
        return 0;
    }
    const std::string name = node.LocalName();
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

// The text a reader sees of an element, white space collapsed.
std::string VisibleText(HtmlNode element)
{
    std::string text;
    for (HtmlNode node = element.FirstChild(); node;) {
        bool descend = true;
        if (node.Kind() == HtmlNodeKind::Text) {
            AppendCollapsing(text, node.Text());
        } else if (node.IsHtml("script") || node.IsHtml("style") || node.IsHtml("noscript")) {
            descend = false;
        }
        node = Next(node, element, descend);
    }
    return Trimmed(std::move(text));
}

bool HasIdAttribute(HtmlNode element)
{
    for (const engine::HtmlAttribute& attribute : element.Attributes()) {
        if (attribute.prefix.empty() && attribute.localName == "id") {
            return true;
        }
    }
    return false;
}

} // namespace

std::string DocumentTitle(const engine::HtmlDocument& document)
{
    const HtmlNode root = document.DocumentNode();
    for (HtmlNode node = root.FirstChild(); node; node = Next(node, root, true)) {
        if (node.IsHtml("title")) {
            std::string title;
            for (HtmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
                if (child.Kind() == HtmlNodeKind::Text) {
                    AppendCollapsing(title, child.Text());
                }
            }
            return Trimmed(std::move(title));
        }
    }
    return std::string();
}

FileOutline ReadFileOutline(const engine::HtmlDocument& document)
{
    FileOutline outline;
    outline.title = DocumentTitle(document);
    ForEachElement(document.DocumentNode(), [&](HtmlNode element) {
        for (const engine::HtmlAttribute& attribute : element.Attributes()) {
            if (attribute.prefix.empty() && attribute.localName == "id" &&
                attribute.value.starts_with(PartAnchors::Stem)) {
                outline.reservedIds.push_back(attribute.value);
            }
        }
    });
    bool firstFound = false;
    ForEachElement(document.Body(), [&](HtmlNode element) {
        const int level = HeadingLevel(element);
        if (level == 0) {
            return;
        }
        if (!firstFound) {
            firstFound = true;
            outline.firstHeading = VisibleText(element);
        }
        if (level <= 3) {
            outline.headings.push_back({level, VisibleText(element)});
        }
    });
    return outline;
}

void AnchorHeadings(const engine::HtmlDocument& document, const PartAnchors& anchors, int position)
{
    int number = 0;
    ForEachElement(document.Body(), [&](HtmlNode element) {
        const int level = HeadingLevel(element);
        if (level < 1 || level > 3) {
            return;
        }
        const std::string id = anchors.Heading(position, ++number);
        if (HasIdAttribute(element)) {
            element.PrependElement("span").AddAttribute("id", id);
        } else {
            element.AddAttribute("id", id);
        }
    });
}

std::string EntryText(const FileOutline& outline, const std::string& path)
{
    if (!outline.title.empty()) {
        return outline.title;
    }
    if (!outline.firstHeading.empty()) {
        return outline.firstHeading;
    }
    return std::filesystem::path(path).filename().string();
}

std::vector<FileOutline> ReadOutlines(const std::vector<std::string>& paths, const engine::HtmlEngineSettings& settings,
                                      const std::function<void()>& doEvents)
{
    std::vector<FileOutline> outlines(paths.size());
    // Each worker writes only the outline of its own page, before the engine hands the page over.
    engine::HtmlEngine engine(
        paths,
        [&outlines](size_t index, const std::string& path, const engine::ParseLimits& limits) {
            outlines[index] = ReadFileOutline(engine::LoadHtmlFile(path, limits));
            return std::string();
        },
        settings);
    for (size_t index = 0; index < paths.size(); ++index) {
        try {
            while (!engine.Take(index, std::chrono::milliseconds(40))) {
                doEvents();
            }
            // Once a page at least: the workers may keep ahead of this loop for the whole list.
            doEvents();
        } catch (const std::exception&) {
            outlines[index] = FileOutline(); // the join itself reports the file
        }
    }
    return outlines;
}

} // namespace tarvello::join
