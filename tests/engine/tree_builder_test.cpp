// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// The tree builder as browsers have it where MyHTML differs: the depth limit and the end of foreign content.
// The expected trees are Chromium's.

#include "engine/html_document.h"
#include "engine/html_engine.h"
#include "engine/html_serializer.h"
#include "engine/tree_builder_session.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello::engine {
namespace {

std::string BodyOf(const std::string& html)
{
    const HtmlDocument document = HtmlDocument::Parse(html);
    std::string out;
    SerializeChildren(document.Body(), out);
    return out;
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k) {
        out += text;
    }
    return out;
}

TEST(TreeBuilder, PutsWhatWouldBeTooDeepBesideItsParent)
{
    // html, body and 511 divs are open: the 512th div goes beside the 511th, and so does every later one.
    EXPECT_EQ(BodyOf(Repeat("<div>", 513) + "deep"),
              Repeat("<div>", 510) + "<div></div><div></div><div>deep</div>" + Repeat("</div>", 510));
    // What never goes onto the stack (void and self-closing elements, comments) may go one level deeper.
    EXPECT_EQ(BodyOf(Repeat("<div>", 511) + "<br><!--c--><svg/>x"),
              Repeat("<div>", 511) + "<br><!--c--><svg></svg>x" + Repeat("</div>", 511));
    EXPECT_EQ(BodyOf(Repeat("<div>", 512) + "<br><!--c-->x"),
              Repeat("<div>", 510) + "<div></div><div>x</div><br><!--c-->" + Repeat("</div>", 510));
    // Text stays in the current node; foster-parented text is not moved; implied elements are.
    EXPECT_EQ(BodyOf(Repeat("<div>", 600) + "<table>t<tr><td>c</table>after"),
              Repeat("<div>", 510) + Repeat("<div></div>", 89) +
                  "<div>after</div>t<table></table><tbody></tbody><tr></tr><td>c</td>" + Repeat("</div>", 510));
    // Appending the body's content to another body keeps it as it is.
    const std::string deep = BodyOf(Repeat("<div>", 2000) + "deep");
    EXPECT_EQ(SerializedBodyFragment(deep, BodyContext::Of(HtmlDocument::Parse(BlankDocumentHtml)), {}), deep);
}

TEST(TreeBuilder, EndsForeignContentAsTheStandardNowDoes)
{
    EXPECT_EQ(BodyOf("<svg></p>x"), "<svg></svg><p></p>x");
    EXPECT_EQ(BodyOf("<svg><g></br>x"), "<svg><g></g></svg><br>x");
    EXPECT_EQ(BodyOf("<math><mi></p>x"), "<math><mi><p></p>x</mi></math>");
    const HtmlDocument blank = HtmlDocument::Parse(BlankDocumentHtml);
    EXPECT_EQ(SerializedBodyFragment("<svg><g><div>x", BodyContext::Of(blank), {}), "<svg><g></g></svg><div>x</div>");
    EXPECT_EQ(SerializedBodyFragment("<svg><font>x<font size=2>y", BodyContext::Of(blank), {}),
              "<svg><font>x</font></svg><font size=\"2\">y</font>");
}

TEST(TreeBuilder, AnswersFromTheIndexAsFromTheStackItself)
{
    // Deep enough for every question to pass many elements; each snippet reaches other questions.
    const std::string deep = Repeat("<div><span>", 100);
    const std::string snippets[] = {
        "<p>1<b>2<i>3</p>4</b>5</i>6",                                  // the adoption agency, with clones
        "<a href=x>1<div>2<a href=y>3</div>4",                          // an open <a> closed from inside a block
        "<b><p>1<b><b><b><b>2</p>3",                                    // the three-of-a-kind limit on reopening
        "<table><tr><td>1<table><td>2</table>3<p>4</table>",            // table scopes, foster parenting
        "<ul><li>1<li>2<ol><li>3</ul>4<dl><dt>5<dd>6</dl>",             // list item scope
        "<select><option>1<optgroup><option>2</select>3",               // select scope
        "<svg><g><foreignObject><p>1</svg>2<math><mi>3</math>",         // integration points
        "<template><td>1</template><button><button>2",                  // template, button scope
        "<h1>1<h2>2</h1>3<form><form>4</form>5",                        // headings, form pointer
        "<p>1<button><p>2</button>3</p><p>4<object><p>5</object>6</p>", // elements that end a scope
        "<li>1<ol><li>2</li>3</ol>4</li><dd>5<table><td><dd>6</table>7",
    };
    for (const std::string& snippet : snippets) {
        TreeBuilderSession::IndexFromDepth(100000);
        const std::string walked = BodyOf(deep + snippet);
        TreeBuilderSession::IndexFromDepth(0);
        const std::string indexed = BodyOf(deep + snippet);
        TreeBuilderSession::IndexFromDepth(64);
        EXPECT_EQ(indexed, walked) << snippet;
    }
}

} // namespace
} // namespace tarvello::engine
