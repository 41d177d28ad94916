// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_document.h"
#include "join/file_outline.h"
#include "join/streaming_join.h"
#include "support/temp_dir.h"
#include "support/word_documents.h"
#include "word/document_content.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace tarvello::join {
namespace {

using testing::TempDir;

std::string Join(const std::vector<std::string>& paths, JoinOptions options)
{
    StreamingJoinSettings settings;
    settings.options = options;
    return JoinedDocumentText(paths, nullptr, settings);
}

// How many elements of the joined document carry each id.
std::map<std::string, int> IdCounts(const std::string& html)
{
    std::map<std::string, int> counts;
    const engine::HtmlDocument document = engine::HtmlDocument::Parse(html);
    std::vector<engine::HtmlNode> stack{document.DocumentElement()};
    while (!stack.empty()) {
        const engine::HtmlNode node = stack.back();
        stack.pop_back();
        for (const auto& attribute : node.Attributes()) {
            if (attribute.localName == "id") {
                ++counts[attribute.value];
            }
        }
        for (engine::HtmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            stack.push_back(child);
        }
    }
    return counts;
}

TEST(PrintableJoin, EachFileThatShowsSomethingStartsANewPageAfterTheFirst)
{
    TempDir dir;
    const std::string a = dir.Write("a.htm", "<title> First\n title </title><p>one");
    const std::string empty = dir.Write("e.htm", "<body> <!-- nothing --> <script>x()</script><p hidden>no</p>");
    const std::string b = dir.Write("b.htm", "<h1 style='break-before:page'>two</h1>");
    const std::string c = dir.Write("c.htm", "<img src=c.png>");
    EXPECT_EQ(Join({a, empty, dir / "missing.htm", b, c}, {.pageBreaks = true}),
              "<html><head><meta charset=\"utf-8\"><title>First title</title></head><body>"
              "<div><p>one</p></div><div> <!-- nothing --> <script>x()</script><p hidden=\"\">no</p></div><div></div>"
              "<div style=\"break-before:page\"><h1 style=\"break-before:page\">two</h1></div>"
              "<div style=\"break-before:page\"><img src=\"c.png\"></div></body></html>");
    // A first file that shows nothing takes no page from the second; a title is written only when there is one.
    EXPECT_EQ(Join({empty, b}, {.pageBreaks = true}),
              "<html><head><meta charset=\"utf-8\"></head><body><div> <!-- nothing --> <script>x()</script>"
              "<p hidden=\"\">no</p></div><div><h1 style=\"break-before:page\">two</h1></div></body></html>");
}

TEST(PrintableJoin, TableOfContentsListsEveryFileAndItsHeadingsAsLinksThatLand)
{
    TempDir dir;
    const std::string a = dir.Write(
        "a.htm", "<title>Guide</title><h1>Intro <b>now</b></h1><h2 id=x>Sub</h2><h3></h3><h4>Deep</h4><h1>Two</h1>");
    // Its own id "tarvello-part-2" would collide with the anchors, so they take another stem.
    const std::string b = dir.Write("b.htm", "<h2 id=tarvello-part-2>Only<script>no()</script></h2>");
    const std::string c = dir.Write("sub/c page.htm", "<p id=x>no heading</p>");
    const std::string result = Join({a, b, c, a}, {.pageBreaks = true, .tableOfContents = true});

    const std::regex entry("<a href=\"#([^\"]*)\">([^<]*)</a>");
    std::vector<std::string> targets;
    std::string texts;
    for (std::sregex_iterator it(result.begin(), result.end(), entry), end; it != end; ++it) {
        targets.push_back((*it)[1]);
        texts += (*it)[2].str() + "|";
    }
    EXPECT_EQ(texts, "Guide|Intro now|Sub|Two|Only|Only|c page.htm|Guide|Intro now|Sub|Two|");
    const auto ids = IdCounts(result);
    for (const std::string& target : targets) {
        EXPECT_EQ(ids.count(target) ? ids.at(target) : 0, 1) << target;
        EXPECT_TRUE(target.starts_with("tarvello1-")) << target;
    }
    EXPECT_EQ(ids.at("x"), 3); // the inputs' own ids stay as they were
    EXPECT_EQ(ids.at("tarvello-part-2"), 1);
    // Sub nests below Intro; Two, at Intro's level, closes Sub's list.
    EXPECT_NE(
        result.find(
            "<li><a href=\"#tarvello1-heading-1-1\">Intro now</a>\n<ul><li><a href=\"#tarvello1-heading-1-2\">Sub</a>"
            "</li></ul></li>\n<li><a href=\"#tarvello1-heading-1-4\">Two</a></li></ul></li>"),
        std::string::npos);
    // The table comes first and is printed on a page of its own; the first file then starts a new page.
    EXPECT_NE(
        result.find("<head><meta charset=\"utf-8\"><title>Guide</title></head><body><nav id=\"tarvello1-contents\">"),
        std::string::npos);
    EXPECT_NE(
        result.find("</nav><div id=\"tarvello1-part-1\" style=\"break-before:page\"><h1 id=\"tarvello1-heading-1-1\">"),
        std::string::npos);
    EXPECT_NE(result.find("<h2 id=\"x\"><span id=\"tarvello1-heading-1-2\"></span>Sub</h2>"), std::string::npos);
}

TEST(PrintableJoin, WithEachFilesLookKeptTheTableAndTheBreaksUseThePartsWrappers)
{
    TempDir dir;
    const std::string a = dir.Write("a.htm", "<title>Guide</title><h1 id=intro>Intro</h1><p id=x>one</p>");
    // Ids the joins would otherwise repeat: keep-look renames them, the heading anchors take another stem.
    const std::string b = dir.Write("b.htm", "<h1 id=intro>Again</h1><h2 id=tarvello-part-1>Sub</h2>"
                                             "<p id=x>two</p><p id=tarvello-heading-1-1>three</p>");
    const std::string empty = dir.Write("e.htm", "<p hidden>nothing shown</p>");
    StreamingJoinSettings settings;
    settings.options = {.keepLook = true, .pageBreaks = true, .tableOfContents = true};
    settings.documentFolder = dir.Path();
    std::vector<JoinFailure> failures;
    const std::string result = JoinedDocumentText({a, b, empty, dir / "missing.htm"}, &failures, settings);
    EXPECT_EQ(failures.size(), 1u);

    const size_t tableStart = result.find("<nav id=\"tarvello1-contents\">");
    ASSERT_NE(tableStart, std::string::npos);
    const std::string contents = result.substr(tableStart, result.find("</nav>") - tableStart);
    const std::regex entry("<a href=\"#([^\"]*)\">");
    std::vector<std::string> targets;
    for (std::sregex_iterator it(contents.begin(), contents.end(), entry), end; it != end; ++it) {
        targets.push_back((*it)[1]);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"tarvello-part-1", "tarvello1-heading-1-1", "tarvello-part-2",
                                                 "tarvello1-heading-2-1", "tarvello1-heading-2-2", "tarvello-part-3",
                                                 "tarvello-part-4"}));
    // Every id names one element, so every entry lands on one place.
    for (const auto& [id, count] : IdCounts(result)) {
        EXPECT_EQ(count, 1) << id;
    }
    for (const std::string& target : targets) {
        EXPECT_EQ(IdCounts(result).count(target), 1u) << target;
    }
    // The parts are the wrappers; a file that shows something starts a new page through its wrapper, one
    // that shows nothing does not, and the file that could not be read keeps an empty anchor.
    EXPECT_EQ(result.find("<div id=\"tarvello-part-1\""), std::string::npos);
    EXPECT_NE(result.find("<title>Guide</title></head>"), std::string::npos);
    for (const char* part : {"tarvello-part-1", "tarvello-part-2"}) {
        EXPECT_NE(result.find(std::string("<style>#") + part + "{break-before:page}</style>"), std::string::npos);
        EXPECT_NE(result.find(std::string("<tarvello-html id=\"") + part + "\">"), std::string::npos);
    }
    EXPECT_EQ(result.find("#tarvello-part-3{"), std::string::npos);
    EXPECT_NE(result.find("<tarvello-html id=\"tarvello-part-3\">"), std::string::npos);
    EXPECT_NE(result.find("<div id=\"tarvello-part-4\"></div>"), std::string::npos);
}

TEST(PrintableJoin, WordRouteBreaksAfterEveryFileAndTakesTheFirstTitle)
{
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
        files.push_back(dir.Write(std::string(name) + ".htm", testing::WordPage(name, "red")));
    }
    // Either form of the break counts: parts that keep their look start with their style sheets, which are
    // no block, so the breaks before them are the ones whose marker starts the page.
    auto breaks = [](const std::string& text) {
        size_t count = 0;
        for (const char* pageBreak : {word::WordPageBreakHtml, word::WordPageBreakBeforeLineHtml}) {
            for (size_t at = text.find(pageBreak); at != std::string::npos; at = text.find(pageBreak, at + 1)) {
                ++count;
            }
        }
        return count;
    };
    const std::string plain = Join(files, {});
    EXPECT_EQ(breaks(plain), 1u);
    EXPECT_EQ(plain.find("<title>"), std::string::npos);
    const std::string printable = Join(files, {.pageBreaks = true});
    EXPECT_EQ(breaks(printable), 3u);
    EXPECT_NE(printable.find("<title>Alpha</title>\n</head>"), std::string::npos);
    // Joined as parts that keep their look, the title is still the first listed file's, not its part's.
    const std::string kept = Join(files, {.keepLook = true, .pageBreaks = true});
    EXPECT_EQ(breaks(kept), 3u);
    EXPECT_NE(kept.find("<title>Alpha</title>\n</head>"), std::string::npos);
}

TEST(PrintableJoin, ReadingTheOutlinesTurnsTheEventsOnceAFileThoughTheWorkersKeepAhead)
{
    // Read ahead by the workers, every page is ready when asked for: the window must still get its turns.
    TempDir dir;
    std::vector<std::string> files;
    files.reserve(20);
    for (int k = 0; k < 20; ++k) {
        files.push_back(
            dir.Write("p" + std::to_string(k) + ".htm", "<title>T" + std::to_string(k) + "</title><h1>H</h1>"));
    }
    int turns = 0;
    const std::vector<FileOutline> outlines = ReadOutlines(files, {}, [&] { ++turns; });
    ASSERT_EQ(outlines.size(), files.size());
    EXPECT_EQ(outlines.back().title, "T19");
    EXPECT_GE(turns, 20);
}

} // namespace
} // namespace tarvello::join
