// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_document.h"
#include "engine/html_serializer.h"
#include "engine/source_fix_up.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvello::engine {
namespace {

// Serializes only the body's children, so the body tag itself is not in the result.
std::string BodyOf(const std::string& html)
{
    const HtmlDocument document = HtmlDocument::Parse(html);
    std::string out;
    SerializeChildren(document.Body(), out);
    return out;
}

// Serializes the html element, so a doctype is not part of the result.
std::string OuterOf(const std::string& html)
{
    const HtmlDocument document = HtmlDocument::Parse(html);
    std::string out;
    SerializeNode(document.DocumentElement(), out);
    return out;
}

TEST(Serializer, EscapesTextAndAttributeValues)
{
    // In text only "&", "<", ">" and U+00A0 are escaped; quotes are written as they are.
    EXPECT_EQ(BodyOf("<p>a &amp; &lt; &gt; &nbsp; \"q\" 'q'</p>"), "<p>a &amp; &lt; &gt; &nbsp; \"q\" 'q'</p>");
    // In attribute values '"', "&", U+00A0 and here "<" and ">" are escaped; every value is
    // written double-quoted, an empty one as "".
    EXPECT_EQ(BodyOf("<p title='a\"b&amp;c<d>e&nbsp;' id=x data-e=''>"),
              "<p title=\"a&quot;b&amp;c&lt;d&gt;e&nbsp;\" id=\"x\" data-e=\"\"></p>");
    // HTML element and attribute names come out in lower case; values keep their case.
    EXPECT_EQ(BodyOf("<P CLASS=A>x</P><Custom-El>y</Custom-El>"), "<p class=\"A\">x</p><custom-el>y</custom-el>");
}

TEST(Serializer, EscapesAtEveryPlaceOfALongText)
{
    // Long texts are searched several bytes at a time: each special byte is found wherever it falls.
    const std::pair<std::string, std::string> cases[] = {
        {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\xC2\xA0", "&nbsp;"}, {"\xC2\xA9", "\xC2\xA9"}};
    // Each special string sits at every offset 0 to 39 of a 40-byte run plus itself, so it falls
    // at each place within the bytes searched together; "\xC2\xA9" shares the lead byte of U+00A0
    // but must not be escaped.
    for (size_t at = 0; at < 40; ++at) {
        for (const auto& [special, escaped] : cases) {
            const std::string text = std::string(at, 'a') + special + std::string(40 - at, 'b');
            std::string out;
            AppendEscaped(out, text, false);
            EXPECT_EQ(out, std::string(at, 'a') + escaped + std::string(40 - at, 'b')) << at;
        }
        std::string quoted;
        // true means attribute mode, where each '"' becomes &quot;; in text mode quotes stay.
        AppendEscaped(quoted, std::string(at, '"') + "x", true);
        std::string expected;
        for (size_t k = 0; k < at; ++k) {
            expected += "&quot;";
        }
        EXPECT_EQ(quoted, expected + "x");
        std::string unquoted;
        AppendEscaped(unquoted, std::string(at, '"'), false);
        EXPECT_EQ(unquoted, std::string(at, '"'));
    }
}

TEST(Serializer, WritesVoidElementsWithoutEndTags)
{
    // Void elements get no end tag, a self-closing slash is dropped, and a boolean attribute is
    // written with an empty value.
    EXPECT_EQ(BodyOf("<br><img src=x><input type=checkbox checked><hr/><wbr><p></p><embed>"),
              "<br><img src=\"x\"><input type=\"checkbox\" checked=\"\"><hr><wbr><p></p><embed>");
    // Of repeated attributes the first wins; HTML names match in any case, and in SVG viewbox
    // becomes viewBox before the check, so viewBox="2" is dropped.
    EXPECT_EQ(BodyOf("<img src=a SRC=b alt=x src=c><svg viewbox='1' viewBox='2' xlink:href=h href=i>"),
              "<img src=\"a\" alt=\"x\"><svg viewBox=\"1\" xlink:href=\"h\" href=\"i\"></svg>");
    // A slash right after an unquoted name ends the tag, so "a/" gives attribute a with an empty
    // value.
    EXPECT_EQ(BodyOf("<input type=text autofocus /><input a/>"), "<input type=\"text\" autofocus=\"\"><input a=\"\">");
    // col has no end tag, but colgroup's end tag, implied by </table>, is written.
    EXPECT_EQ(BodyOf("<table><colgroup><col span=2></table>"), "<table><colgroup><col span=\"2\"></colgroup></table>");
}

TEST(Serializer, WritesRawTextUnescaped)
{
    // The contents of style, script and xmp are written as parsed, without escaping.
    EXPECT_EQ(BodyOf("<body><style>a>b{}</style><script>if (a<b && c) {}</script><xmp><&></xmp>"),
              "<style>a>b{}</style><script>if (a<b && c) {}</script><xmp><&></xmp>");
    // Scripting is enabled: <noscript> holds raw text, as in a browser.
    EXPECT_EQ(BodyOf("<body><noscript><b>&amp;</b></noscript>"), "<noscript><b>&amp;</b></noscript>");
    // iframe and noembed hold raw text too, so the tags inside stay text.
    EXPECT_EQ(BodyOf("<iframe><b>x</b></iframe><noembed><i></noembed>"),
              "<iframe><b>x</b></iframe><noembed><i></noembed>");
    // textarea text is escaped on output, so "<b>" comes back as entities and "&amp;" stays one.
    EXPECT_EQ(BodyOf("<textarea><b>&amp;</textarea>"), "<textarea>&lt;b&gt;&amp;</textarea>");
    // The parser drops the newline right after <pre>, leaving one; the serializer writes the text
    // as stored.
    EXPECT_EQ(BodyOf("<pre>\n\nx</pre>"), "<pre>\nx</pre>");
}

TEST(Serializer, KeepsForeignNamesAndNamespacedAttributes)
{
    // SVG names get their mixed-case forms and MathML only definitionURL, so clippath in MathML
    // stays lower case; style inside svg is not raw text, so its "<" is escaped again.
    EXPECT_EQ(BodyOf("<svg viewbox='0 0 1 1' preserveaspectratio=none><clippath/><foreignobject><p>x</p>"
                     "</foreignobject><a xlink:href=#x xml:lang=en></a><style>a&lt;</style></svg>"
                     "<math definitionurl=u><mi>x</mi><clippath></clippath></math>"),
              "<svg viewBox=\"0 0 1 1\" preserveAspectRatio=\"none\"><clipPath></clipPath><foreignObject><p>x</p>"
              "</foreignObject><a xlink:href=\"#x\" xml:lang=\"en\"></a><style>a&lt;</style></svg>"
              "<math definitionURL=\"u\"><mi>x</mi><clippath></clippath></math>");
    EXPECT_EQ(BodyOf("<svg xmlns:xlink='http://www.w3.org/1999/xlink' xmlns='http://www.w3.org/2000/svg'></svg>"),
              "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://www.w3.org/2000/svg\"></svg>");
}

TEST(Serializer, WritesTemplateContentsCommentsAndDoctype)
{
    // A template's contents are written between its tags, here a td that the body outside would
    // not keep.
    EXPECT_EQ(BodyOf("<body><template><td>x</td></template><!--c-->"), "<template><td>x</td></template><!--c-->");
    // The doctype is a sibling of the html element, so OuterOf leaves it out; the implied head and
    // body are written.
    EXPECT_EQ(OuterOf("<!DOCTYPE html><title>T</title><p>x"),
              "<html><head><title>T</title></head><body><p>x</p></body></html>");
    const HtmlDocument document = HtmlDocument::Parse("<!doctype html><p>x");
    std::string all;
    // The document node's children include the doctype, written as "<!DOCTYPE html>" whatever its
    // case in the source.
    SerializeChildren(document.DocumentNode(), all);
    EXPECT_EQ(all, "<!DOCTYPE html><html><head></head><body><p>x</p></body></html>");
}

TEST(Serializer, AddsAppendedContentAfterTheLastChild)
{
    const HtmlDocument document = HtmlDocument::Parse("<body><p>a</p>");
    std::string out;
    // The appended text goes raw after the body's last child and before its end tag.
    SerializeNode(document.DocumentElement(), out, AppendedContent{document.Body(), "<i>b</i>"});
    EXPECT_EQ(out, "<html><head></head><body><p>a</p><i>b</i></body></html>");
    const HtmlDocument empty = HtmlDocument::Parse("");
    std::string blank;
    // With an empty source the implied body is empty, so the appended text is its only content.
    SerializeNode(empty.DocumentElement(), blank, AppendedContent{empty.Body(), "x"});
    EXPECT_EQ(blank, "<html><head></head><body>x</body></html>");
}

TEST(DocumentMode, ComesFromTheDoctypeAsTheStandardSays)
{
    // No doctype, and a doctype whose identifiers lack the space between them: quirks, the table stays in <p>.
    EXPECT_EQ(BodyOf("<p><table></table>"), "<p><table></table></p>");
    const std::string frameset = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Frameset//EN\""
                                 "\"http://www.w3.org/TR/REC-html40/frameset.dtd\"><p><table></table>";
    EXPECT_EQ(HtmlDocument::Parse(frameset).Mode(), QuirksMode::Quirks);
    EXPECT_EQ(BodyOf(frameset), "<p><table></table></p>");
    // In no-quirks mode the table closes the p first.
    EXPECT_EQ(BodyOf("<!DOCTYPE html><p><table></table>"), "<p></p><table></table>");
    // The 4.01 Transitional public identifier with no system identifier gives quirks.
    EXPECT_EQ(HtmlDocument::Parse("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">").Mode(),
              QuirksMode::Quirks);
    EXPECT_EQ(HtmlDocument::Parse("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
                  .Mode(),
              QuirksMode::LimitedQuirks);
    // A fragment is parsed in the mode of the document it goes into.
    auto fragment = [](QuirksMode mode) {
        const HtmlDocument parsed =
            HtmlDocument::ParseFragment("<p><table></table>", "body", HtmlNamespace::Html, mode);
        std::string out;
        SerializeChildren(parsed.FragmentRoot(), out);
        return out;
    };
    EXPECT_EQ(fragment(QuirksMode::Quirks), "<p><table></table></p>");
    EXPECT_EQ(fragment(QuirksMode::NoQuirks), "<p></p><table></table>");
}

TEST(HtmlDocument, GivesHeadStylesAndBodyAttributes)
{
    const HtmlDocument document =
        HtmlDocument::Parse("<head><style>p{color:red}</style><title>x</title><style>b{}</style></head>"
                            "<body bgcolor=white onload=go()><p>x");
    // Only style elements in the head count, in source order; the title between them is skipped.
    EXPECT_EQ(document.HeadStyleTexts(), (std::vector<std::string>{"p{color:red}", "b{}"}));
    // Body attributes keep source order, event handlers included.
    const auto attributes = document.Body().Attributes();
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0].QualifiedName(), "bgcolor");
    EXPECT_EQ(attributes[1].value, "go()");
}

TEST(HtmlDocument, StopsAtItsLimits)
{
    std::stop_source stop;
    stop.request_stop();
    // A stop already requested, with the deadline at time_point::max, interrupts the parse.
    EXPECT_THROW(
        HtmlDocument::Parse("<p>x", ParseLimits{std::chrono::steady_clock::time_point::max(), stop.get_token()}),
        ParseInterrupted);
    // A deadline already past interrupts it with an empty stop token.
    EXPECT_THROW(
        HtmlDocument::Parse("<p>x", ParseLimits{std::chrono::steady_clock::now() - std::chrono::seconds(1), {}}),
        ParseInterrupted);
}

TEST(SourceFixUp, RemovesAboutFromDoubleQuotedSrcOnly)
{
    // The src name matches in any case and is written in lower case; "about:" matches in any case
    // and is removed.
    EXPECT_EQ(FixUpSources("<img SRC=\"ABOUT:pic.gif\">"), "<img src=\"pic.gif\">");
    EXPECT_EQ(FixUpSources("<iframe src=\"about:blank\"></iframe>"), "<iframe src=\"blank\"></iframe>");
    // Single-quoted and unquoted src keep "about:", as does href; the match works on raw text, so
    // a src=" outside any tag loses it too.
    EXPECT_EQ(FixUpSources("<img src='about:x'><img src=about:y><a href=\"about:z\">src=\"about:"),
              "<img src='about:x'><img src=about:y><a href=\"about:z\">src=\"");
    // Input ending in an unfinished possible match is written out unchanged.
    EXPECT_EQ(FixUpSources("src=\"about"), "src=\"about");

    // Split anywhere in three, the text in pieces comes out as the whole text does.
    const std::string text = "<img src=\"about:a\"><img SRC=\"about:b\">src=\"about:src=\"about:c\" x";
    // After one "about:" is removed the scan goes on from there, so the src=" that follows is
    // matched anew and loses its own "about:".
    const std::string whole = FixUpSources(text);
    EXPECT_EQ(whole, "<img src=\"a\"><img src=\"b\">src=\"src=\"c\" x");
    // Every pair of cut points, empty pieces included, splits each partial match across Add calls;
    // Finish must flush whatever is held back.
    for (size_t first = 0; first <= text.size(); ++first) {
        for (size_t second = first; second <= text.size(); ++second) {
            std::string out;
            SourceFixUp fixUp([&](std::string_view piece) { out += piece; });
            fixUp.Add(std::string_view(text).substr(0, first));
            fixUp.Add(std::string_view(text).substr(first, second - first));
            fixUp.Add(std::string_view(text).substr(second));
            fixUp.Finish();
            EXPECT_EQ(out, whole) << "cut at " << first << " and " << second;
        }
    }
}

} // namespace
} // namespace tarvello::engine

namespace tarvello::engine {
namespace {

TEST(HtmlDocument, KeepsTextIntactAroundRunsOfNul)
{
    // NUL bytes in text are dropped; runs of them at several offsets check that the text around
    // them stays whole.
    const char text[] = "<p>a\0\0\0bcdefgh=\0\0\0ijk</p>";
    // sizeof text - 1 counts every byte but the terminating NUL, so the embedded NULs are kept.
    EXPECT_EQ(BodyOf(std::string(text, sizeof text - 1)), "<p>abcdefgh=ijk</p>");
    const char attribute[] = "<p title=\"\0x\">\0";
    // In an attribute value a NUL becomes U+FFFD, and the NUL after the tag is dropped from the
    // text.
    EXPECT_EQ(BodyOf(std::string(attribute, sizeof attribute - 1)), "<p title=\"\xEF\xBF\xBDx\"></p>");
}

} // namespace
} // namespace tarvello::engine

namespace tarvello::engine {
namespace {

TEST(HtmlDocument, DropsATagThatTheInputEndsIn)
{
    // Input ending anywhere inside a start or end tag drops that tag; the open p is then closed.
    for (const char* truncated :
         {"<p>x<sp", "<p>x<a b", "<p>x<a b=", "<p>x<a b=c", "<p>x<a b=\"c\"", "<p>x<br /", "<p>x<a b=\"c", "<p>x</p"}) {
        EXPECT_EQ(BodyOf(truncated), "<p>x</p>") << truncated;
    }
    // The length 18 takes all but the final "[": the leading newlines are ignored before the body
    // starts, "body>" is text, and the tag cut off by the end of input is dropped.
    EXPECT_EQ(BodyOf(std::string("\n\nbody><no\0\xD8\x8C"
                                 "crmpl[",
                                 18)),
              "body&gt;");
    // A "<" at the very end is text.
    EXPECT_EQ(BodyOf("<p>x<"), "<p>x&lt;</p>");
    // A lone "<" is text too, escaped on output.
    EXPECT_EQ(BodyOf("<"), "&lt;");
}

} // namespace
} // namespace tarvello::engine
