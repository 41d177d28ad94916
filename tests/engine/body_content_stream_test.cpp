// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/background_stream.h"
#include "engine/body_content_stream.h"
#include "engine/html_document.h"
#include "engine/html_serializer.h"
#include "engine/reparse_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarvello::engine {
namespace {

using namespace std::string_literals;

// What the whole parse gives, or the failure.
std::string Whole(const std::string& html, bool fragment)
{
    // A thrown failure becomes text, so the stream must also fail in the same way, rather than the
    // test ending at the first exception.
    try {
        if (fragment) {
            return SerializedBodyFragment(html, BodyContext{}, {});
        }
        return BodyContent(HtmlDocument::Parse(html));
    } catch (const std::exception& failure) {
        return std::string("failed: ") + failure.what();
    }
}

// The same through a stream that hands over at every point it can, fed in parts of the given size.
std::string Streamed(const std::string& html, bool fragment, size_t part, size_t pieceSize, int& restarts)
{
    std::string out;
    // A segment size of 1 means any amount of buffered output is enough to reach a hand-over
    // point. The caller varies the piece size between 0 and 1.
    ParseLimits limits;
    limits.pieceSize = pieceSize;
    limits.segmentSize = 1;
    try {
        auto write = [&](std::string_view written) { out += written; };
        BodyContentStream stream = fragment ? BodyContentStream::ForBodyFragment(BodyContext{}, write, limits)
                                            : BodyContentStream::ForDocument(write, limits);
        // A part of html.size() + 1 passes the whole text in one Add. A part of 1 passes one byte
        // per Add, which splits tags, references and multi-byte characters at every place.
        for (size_t at = 0; at < html.size(); at += part) {
            stream.Add(html.substr(at, part));
        }
        stream.Finish();
        // Restarts are counted only for runs that finish. A throw skips this line, so failing runs
        // add nothing to the total.
        restarts += stream.Restarts();
    } catch (const std::exception& failure) {
        return std::string("failed: ") + failure.what();
    }
    return out;
}

void ExpectSameAsWhole(const std::string& html, int& restarts)
{
    // Each input runs as a document and as a body fragment, with three part sizes and two piece
    // sizes. That is 2 × 3 × 2 = 12 streamed runs compared against two whole parses.
    for (const bool fragment : {false, true}) {
        const std::string whole = Whole(html, fragment);
        for (const size_t part : {html.size() + 1, size_t{7}, size_t{1}}) {
            for (const size_t pieceSize : {size_t{0}, size_t{1}}) {
                // ASSERT_EQ returns only from this helper, so the caller must check
                // HasFatalFailure to stop at the first mismatch.
                ASSERT_EQ(Streamed(html, fragment, part, pieceSize, restarts), whole)
                    << (fragment ? "fragment" : "document") << ", parts of " << part << ", pieces of " << pieceSize
                    << ":\n"
                    << html;
            }
        }
    }
}

TEST(BodyContentStream, GivesTheBytesOfAWholeParseWhereverItHandsOver)
{
    const std::vector<std::string> documents = {
        "",
        "<p>one<p>two<p>three",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one document, written on two lines
        "<!DOCTYPE html><html><head><title>t</title></head><body class=x><div id=w><p>a</p><p>b &amp; c</p>"
        "<p>d</p></div><!-- after --></body></html><!-- outside -->",
        // Formatting elements open across a hand-over, closed later, misnested, reconstructed, copied.
        "<div><b>bold<p>one</p><p>two</b>three</p><i x=1 x=2>i<p>four</i>five<b>six",
        "<p><b>b<i>i</p>reconstructed<p>again</b></i>",
        "<a href=1>a<div>block</a>after</div><a href=2>x<a href=3>y",
        "<b><div>a special element below a formatting one</b>moved</div>",
        "<nobr>a<nobr>b<p>c</nobr>d",
        "<b><b><b><b>four deep</b></b></b></b><p>x",
        // Forms, lists, headings, line breaks, comments, character references.
        "<form id=f><input name=a><p>in<form>ignored</form>still in</p></form><form>second</form>",
        "<div><form>unclosed</div><form>ignored while the pointer is set</form>",
        "<ul><li>one<li>two<ul><li>three</ul></ul><h1>h<h2>h2</h1>x</br>y<br/>z",
        "<p>&lt;&amp;&nbsp;&copy&notin; &#x41;&#65</p><!--c--><p title='a\"b'>q</p>",
        // Foreign content.
        "<div><svg viewBox='0 0 1 1'><g><circle r=1 /><foreignObject><p>html</p></foreignObject></g>"
        "<desc>d</desc></svg><math><mi>x</mi><annotation-xml encoding='text/html'><p>y</p></annotation-xml></math>"
        "</div><svg><font color=red>breaks out</font></svg>",
        // Parsers that remember more than open elements: tables, templates, select, pre, raw text.
        "<p>before<table><tr><td>cell<p>in cell</table>text fostered?<table>x<tr>y</table>after",
        "<template><p>in template</template><select><option>a<option>b</select><pre>\nnot dropped\n</pre>",
        "<div><pre>\nfirst</pre><listing>\nsecond</listing><textarea>\n<p>raw</textarea>",
        "<noscript><p>raw &amp; text</p></noscript><p>after</p><noscript>second</noscript>",
        "<style>p{}</style><script>if (a < b) {}</script><title>t</title><xmp><b>raw</xmp><p>x",
        "<p>a<plaintext><p>all text </plaintext><b>",
        // The body replaced by a frameset, and what follows the body.
        "<p></p><frameset><frame></frameset>",
        "<body><p>x</p></body><p>after body</p></html><p>after html</p><!--end-->",
        "<html><head></head><frameset></frameset>",
        // NUL runs, a tag the input ends in, custom elements.
        "<p>a\0\0\0b</p><p title='\0\0'>c"s + "<my-el a=1><other-el>x</other-el></my-el>",
        "<div><p>unfinished<sp",
        "<div><p>ends in <",
    };
    // Restarts are summed over every document and every run. The lower bound shows that hand-overs
    // actually took place, so equal output does not just come from a stream that never handed
    // over.
    int restarts = 0;
    for (const std::string& html : documents) {
        ExpectSameAsWhole(html, restarts);
    }
    EXPECT_GT(restarts, 100);
}

TEST(BodyContentStream, RandomDocumentsGiveTheBytesOfAWholeParse)
{
    const std::vector<std::string> snippets = {
        "<p>",         "</p>",
        "<b>",         "</b>",
        "<i class=k>", "</i>",
        "<div>",       "</div>",
        "text ",       "&amp;",
        "<a href=x>",  "</a>",
        "<table>",     "<td>",
        "</table>",    "<form>",
        "</form>",     "<svg>",
        "<circle/>",   "</svg>",
        "<math><mi>",  "</math>",
        "<nobr>",      "<pre>",
        "\n",          "<noscript>",
        "</noscript>", "<!--c-->",
        "</body>",     "<body x=1>",
        "<select>",    "<option>",
        "<li>",        "<ul>",
        "</ul>",       "<h1>",
        "</h2>",       "<font color=red>",
        "<br>",        "</br>",
        "<template>",  "</template>",
        "<span>",      "</span>",
        "<button>",    "</button>",
        "<em>",        "</html>",
        "<frameset>",  "<img src=a>",
    };
    // The fixed seed makes std::mt19937 give the same documents on every run, so a failing
    // document comes back when the test is run again.
    std::mt19937 random(20261208);
    int restarts = 0;
    for (int document = 0; document < 400; ++document) {
        std::string html;
        // random() % 40 lies in 0..39, so each document has between 5 and 44 snippets.
        const int length = 5 + static_cast<int>(random() % 40);
        for (int k = 0; k < length; ++k) {
            html += snippets[random() % snippets.size()];
        }
        ExpectSameAsWhole(html, restarts);
        // Stops after the first document whose streamed output differs, rather than reporting all
        // 400.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(restarts, 1000);
}

TEST(BodyContentStream, ALongPageIsHandedOverInPartsOfAboutTheSegmentSize)
{
    // The opening <b> is never closed, so a formatting element stays open across every hand-over
    // and must be carried into each restart.
    std::string html = "<!DOCTYPE html><title>long</title><div class=page><b>";
    for (int k = 0; k < 20000; ++k) {
        html += "<p>Paragraph " + std::to_string(k) + " with <i>inline</i> text &amp; a <a href=#" + std::to_string(k) +
                ">link</a>.</p>\n";
    }
    const std::string whole = Whole(html, false);
    std::string streamed;
    ParseLimits limits;
    // Unlike the tests above, the stream here splits one large Add by itself, in segments of 64
    // KiB.
    limits.segmentSize = 64 * 1024;
    BodyContentStream stream = BodyContentStream::ForDocument([&](std::string_view part) { streamed += part; }, limits);
    stream.Add(html);
    stream.Finish();
    EXPECT_EQ(streamed, whole);
    // The bound asks for at least one restart per two segments. For example, a 1,310,720-byte page
    // with 65,536-byte segments must restart at least 1,310,720 / 131,072 = 10 times.
    EXPECT_GE(stream.Restarts(), static_cast<int>(html.size() / (2 * limits.segmentSize)));
}

// Whether a document's body content is checked as reparsing alike in a body of a quirks-mode document.
bool Alike(const std::string& html)
{
    // Both checks must pass: one on the parsed body tree, and one on the serialized body content
    // as text.
    const HtmlDocument document = HtmlDocument::Parse(html);
    return ReparsesAlike(document.Body(), BodyContext{"body", QuirksMode::Quirks}) &&
           TextReparsesAlike(BodyContent(document), true);
}

TEST(ReparseCheck, PassesOrdinaryPagesAndFailsWhatAParseInABodyWouldChange)
{
    // What documentation pages are made of passes: the second parse can be left out for them.
    EXPECT_TRUE(Alike("<!DOCTYPE html><div class=doc><h1 id=t>Title</h1><p>Text <b>bold</b> <a href=x>link</a>"
                      "<!-- note --><!--[if IE]><p>old<![endif]--><ul><li>one<li>two <ul><li>nested</ul></ul>"
                      "<table><tr><th>a<td>b</table><pre>code\n</pre><dl><dt>t<dd>d</dl><svg><circle/></svg>"
                      "<math><mi>x</mi></math><script>if (a && b) {}</script><noscript><img src=y></noscript>"
                      "<select><option>o</select><p>a<br>b</div>"));
    // Each of these comes out of a second parse changed, so the check must not pass it.
    for (const char* changed :
         {"<pre>\n\nx</pre>", "<textarea>\n\nx</textarea>", "<a>x<table><a>y</a></table>",
          "<table><form><tr><td>x</table>", "<template>x</template>", "<plaintext>x", "<p>&#13;</p>",
          "<p title='&#13;'>x</p>", "<!-- a -- b -->", "x<noembed>&amp;lt;", "<script><!--<script></script>"}) {
        // The prefix puts each piece straight into the body of a document with a doctype, and the
        // check then judges it against the quirks-mode body context.
        const std::string html = "<!DOCTYPE html><body>"s + changed;
        EXPECT_FALSE(Alike(html)) << changed;
    }
    // A stream says it of each part.
    std::string html = "<!DOCTYPE html>";
    for (int k = 0; k < 2000; ++k) {
        html += "<p>Paragraph " + std::to_string(k) + " <i>inline</i>.</p>\n";
    }
    ParseLimits limits;
    // About 2,000 short paragraphs with 4096-byte segments give well over ten parts, which the
    // count below requires.
    limits.segmentSize = 4096;
    int parts = 0;
    int alike = 0;
    // The callback gets each part together with whether that part reparses alike in the given
    // context. The part's text is ignored here.
    BodyContentStream stream = BodyContentStream::ForDocumentCheckedFor(
        BodyContext{"body", QuirksMode::Quirks},
        [&](std::string_view, bool reparsesAlike) {
            ++parts;
            alike += reparsesAlike ? 1 : 0;
        },
        limits);
    // The trailing "<pre>\n\nx</pre>" is one of the changed cases above. Exactly one part holds
    // it, so every part but that one is expected to pass.
    stream.Add(html + "<pre>\n\nx</pre>");
    stream.Finish();
    EXPECT_GT(parts, 10);
    EXPECT_EQ(alike, parts - 1);
}

TEST(BackgroundStream, ParsesBesideItsFeederAndHandsBackItsFailure)
{
    std::string html;
    for (int k = 0; k < 5000; ++k) {
        html += "<div><p>Part " + std::to_string(k) + " <b>of</b> a long <i>page</i></p></div>";
    }
    std::string out;
    BodyContentStream stream =
        BodyContentStream::ForBodyFragment(BodyContext{}, [&](std::string_view part) { out += part; }, {});
    // The wrapper takes over feeding the stream. Because the parse runs beside the feeder, out is
    // read only after Finish returns.
    BackgroundStream background(stream);
    // The text is fed in 4096-byte parts. substr clamps the last part to whatever remains.
    for (size_t at = 0; at < html.size(); at += 4096) {
        background.Add(html.substr(at, 4096));
    }
    background.Finish();
    EXPECT_EQ(out, Whole(html, true));

    // A stream over its time limit fails on its own thread; the feeder hears of it.
    ParseLimits over;
    // The deadline already lies one second in the past, so the stream's first time check fails.
    over.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    BodyContentStream late = BodyContentStream::ForBodyFragment(
        BodyContext{}, [](std::string_view) {}, over);
    BackgroundStream lateBackground(late);
    // Up to 100,000 parts are fed so the failure on the parsing thread has time to reach the
    // feeder. The expectation holds whether Add or Finish rethrows it as ParseInterrupted.
    EXPECT_THROW(
        {
            for (int k = 0; k < 100000; ++k) {
                lateBackground.Add(html.substr(0, 4096));
            }
            lateBackground.Finish();
        },
        ParseInterrupted);
}

} // namespace
} // namespace tarvello::engine
