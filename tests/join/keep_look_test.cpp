// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/address_rebasing.h"
#include "join/streaming_join.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvello::join {
namespace {

using testing::TempDir;

// Pages in two folders of their own, joined into a third.
struct Manual {
    // Holds the input pages and, under "out", the folder the joined document is treated as saved
    // in.
    TempDir dir;
    // Passed to every Join call. Notes reads whatever it holds.
    std::vector<JoinFailure> failures;

    // Relative addresses are rewritten from documentFolder (dir/out), which is why expectations
    // show paths such as "../a/img/p.png". The engine settings are the same for every test.
    std::string Join(const std::vector<std::string>& files, bool keepLook, bool embed = false)
    {
        StreamingJoinSettings settings;
        settings.options.keepLook = keepLook;
        settings.options.embed = embed;
        settings.documentFolder = dir / "out";
        settings.engine = {std::chrono::seconds(60), 2};
        return JoinedDocumentText(files, &failures, settings);
    }

    // Puts each reason on its own line, so an empty result means no failure was recorded.
    std::string Notes() const
    {
        std::string text;
        for (const JoinFailure& failure : failures) {
            text += failure.reason + "\n";
        }
        return text;
    }
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// 50 MB; a tenth of it under the sanitizers, which are ten times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t Huge = 5u << 20;
#else
// 50u << 20 is 50 × 1,048,576 = 52,428,800 bytes. Under the sanitizers, 5u << 20 is 5,242,880
// bytes.
constexpr size_t Huge = 50u << 20;
#endif

// With keepLook off, the head (stylesheet link, style, base) and the body's attributes are
// dropped, and addresses stay as written. The expectation also shows the unclosed p being closed
// and every attribute value double-quoted.
TEST(KeepLook, WithEveryOptionOffTheJoinIsTheBodyAppendByteForByte)
{
    Manual manual;
    const auto one = manual.dir.Write(
        "a/one.html", "<!DOCTYPE html><html lang=en><head><link rel=stylesheet href=s.css><style>p{color:red}</style>"
                      "<base href=sub/></head><body class=b><p id=x>One <a href='../b/two.html#x'>two</a>"
                      "<img src=pic.png></body></html>");
    const auto two = manual.dir.Write("b/two.html", "<body><p id=x style='background:url(bg.png)'>Two</p>");
    EXPECT_EQ(manual.Join({one, two}, false),
              "<html><head><meta charset=\"utf-8\"></head><body><p id=\"x\">One <a href=\"../b/two.html#x\">two</a>"
              "<img src=\"pic.png\"></p><p id=\"x\" style=\"background:url(bg.png)\">Two</p></body></html>");
}

// With keepLook on, the page is wrapped in tarvello-html/tarvello-body with id tarvello-part-1.
// The html element's lang is kept, and the body's bgcolor and link become scoped rules. Style
// sheets are scoped with :where, the @import is nested inside the link's media, and url() is
// rebased from a/ to out/.
TEST(KeepLook, EachPageBecomesAConfinedPartWithWhatItsHtmlAndBodyCarried)
{
    Manual manual;
    manual.dir.Write("a/s.css", "@import 'more.css' print; body{color:#333} #x{background:url(img/p.png)}");
    manual.dir.Write("a/more.css", "p{margin:0}");
    const auto one = manual.dir.Write(
        "a/one.html", "<!DOCTYPE html><html lang=de id=top><head><link rel=stylesheet href=s.css media=screen>"
                      "</head><body class=doc bgcolor=#eee link=red onload=x()><p id=x>One</p></body></html>");
    const std::string joined = manual.Join({one}, true);
    EXPECT_TRUE(joined.starts_with("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>")) << joined;
    EXPECT_TRUE(Has(joined, "<style>:where(#tarvello-part-1>tarvello-body){background-color:#eee;}"
                            ":where(#tarvello-part-1 :link){color:red}</style>"));
    EXPECT_TRUE(Has(joined, "<style>@media screen{@media print{p:where(#tarvello-part-1,#tarvello-part-1 *){margin:0}}}"
                            "</style>"));
    EXPECT_TRUE(Has(joined, "tarvello-body:where(#tarvello-part-1,#tarvello-part-1 *){color:#333} "
                            "#x:where(#tarvello-part-1,#tarvello-part-1 *){background:url(../a/img/p.png)}"));
    EXPECT_TRUE(Has(joined, "<tarvello-html id=\"tarvello-part-1\" lang=\"de\"><tarvello-body class=\"doc\" "
                            "onload=\"x()\"><p id=\"x\">One</p></tarvello-body></tarvello-html></body></html>"))
        << joined;
    // No notes here means the import of more.css was found and read.
    EXPECT_EQ(manual.Notes(), "");
}

// Both pages use id "intro", so the second page's copy must be renamed. Every reference to it, in
// either page, must follow the rename.
TEST(KeepLook, LinksLandInsideTheDocumentAndIdsStayUnambiguous)
{
    Manual manual;
    // The first page links forward to a place in the second, whose ids the first already uses.
    const auto one = manual.dir.Write(
        "a/one.html", "<body><h1 id=intro>One</h1><a href=\"../b/two.html#intro\">2</a> <a href=../b/two.html>top</a>"
                      " <a href=#intro>here</a> <a href=\"\">self</a> <a href=other.html#intro>unlisted</a>");
    const auto two = manual.dir.Write(
        "b/two.html",
        "<head><style>#intro,[id=intro]{color:red} p{clip-path:url(#c)}</style></head><body>"
        "<h1 id=intro>Two</h1><label for=intro>L</label><p aria-labelledby='intro x'>P</p>"
        "<img usemap=#m src=p.png><map name=m><area href=#intro></map>"
        "<svg><clipPath id='c'/><use href=#c /><rect clip-path='url(#c)'/></svg><a href=../a/one.html#intro>back</a>");
    // "../b/two.html#intro" becomes "#intro-2" because page two's intro is renamed. A link to the
    // page without a fragment lands on its part anchor, and an empty href lands on the page's own
    // part. A page not in the list stays an address, rebased from a/ to out/.
    const std::string joined = manual.Join({one, two}, true);
    EXPECT_TRUE(Has(joined, "<a href=\"#intro-2\">2</a> <a href=\"#tarvello-part-2\">top</a> <a href=\"#intro\">"
                            "here</a> <a href=\"#tarvello-part-1\">self</a> <a href=\"../a/other.html#intro\">"))
        << joined;
    // label for, aria-labelledby and the CSS selectors follow the rename. The usemap and map name
    // "m" and the SVG id "c" appear only in page two, so they keep their names.
    EXPECT_TRUE(Has(joined, "<h1 id=\"intro-2\">Two</h1><label for=\"intro-2\">L</label><p aria-labelledby=\"intro-2 "
                            "x\">P</p><img usemap=\"#m\" src=\"../b/p.png\"><map name=\"m\"><area href=\"#intro-2\">"))
        << joined;
    EXPECT_TRUE(Has(joined, "#intro-2:where(#tarvello-part-2,#tarvello-part-2 *),[id=\"intro-2\"]"));
    // Page two's link back to page one's intro keeps "#intro", because page one's id is not
    // renamed.
    EXPECT_TRUE(Has(joined, "<a href=\"#intro\">back</a>"));
    EXPECT_TRUE(Has(joined, "<clipPath id=\"c\"></clipPath><use href=\"#c\"></use><rect clip-path=\"url(#c)\">"));
}

// The same body is written twice, so every id in the second page collides and gets the -2 suffix.
TEST(KeepLook, NamesWithSpacesQuotesAndOtherScriptsAreRenamedWithEveryReference)
{
    Manual manual;
    const std::string body = "<p id='a b\"c'>x</p><p id=\xC3\xA9t\xC3\xA9>y</p><a href='#a%20b\"c'>1</a>"
                             "<a href=#%C3%A9t%C3%A9>2</a><style>#\xC3\xA9t\xC3\xA9{color:red}</style>";
    const auto one = manual.dir.Write("one.html", body);
    const auto two = manual.dir.Write("two.html", body);
    const std::string joined = manual.Join({one, two}, true);
    // The quote in the id is escaped as &quot; in the attribute but as %22 in the href fragment.
    // The percent-encoded UTF-8 fragment is written back as the raw bytes of the renamed id.
    EXPECT_TRUE(Has(joined,
                    "<p id=\"a b&quot;c-2\">x</p><p id=\"\xC3\xA9t\xC3\xA9-2\">y</p><a href=\"#a%20b%22c-2\">1</a>"
                    "<a href=\"#\xC3\xA9t\xC3\xA9-2\">2</a>"))
        << joined;
    EXPECT_TRUE(Has(joined, "#\xC3\xA9t\xC3\xA9-2:where(#tarvello-part-2,#tarvello-part-2 *){color:red}"));
}

// Embedding turns small local files into data URLs. Files that cannot be embedded keep their
// address, rebased to out/, and produce a note.
TEST(KeepLook, EmbeddingPutsPicturesInsideAndSaysWhatCannotBe)
{
    Manual manual;
    manual.dir.Write("a/p.png", "\x89PNG");
    manual.dir.Write("a/f.woff2", "wOF2");
    // (16 << 20) + 1 is 16,777,217 bytes, one byte over the 16 MB limit named in the note.
    manual.dir.Write("a/big.png", std::string((16 << 20) + 1, 'x'));
    // An address that is already a data URL, Huge bytes long, must pass through unchanged.
    const std::string data50 = "data:image/png;base64," + std::string(Huge, 'A');
    const auto one = manual.dir.Write(
        "a/one.html", "<style>@font-face{font-family:F;src:url(f.woff2)}</style><img src=p.png srcset='p.png 2x'>"
                      "<img src=big.png><img src=gone.png><img src=../../../../../../../../x.png><img src=\"" +
                          data50 + "\"><a href=p.png>link</a>");
    const std::string joined = manual.Join({one}, true, true);
    // The four bytes written to f.woff2 and p.png appear base64-encoded, and the type comes from
    // the file extension. The srcset entry keeps its "2x" descriptor.
    EXPECT_TRUE(Has(joined, "src:url(data:font/woff2;base64,d09GMg==)"));
    EXPECT_TRUE(Has(joined, "<img src=\"data:image/png;base64,iVBORw==\" srcset=\"data:image/png;base64,iVBORw== 2x\">"
                            "<img src=\"../a/big.png\"><img src=\"../a/gone.png\"><img src=\"../"))
        << joined.substr(0, 2000);
    // A plain link to the picture is rebased but not embedded, so only image and style sources are
    // inlined.
    EXPECT_TRUE(Has(joined, "/x.png\"><img src=\"" + data50 + "\"><a href=\"../a/p.png\">link</a>"));
    const std::string notes = manual.Notes();
    EXPECT_TRUE(Has(notes, "big.png\" is larger (16 MB) than the 16 MB a file may have")) << notes;
    EXPECT_TRUE(Has(notes, "gone.png\": No such file or directory. It is left as an address.")) << notes;
    EXPECT_TRUE(Has(notes, "climbs above the root folder")) << notes;
    // Embedding alone: the plain body-append with its pictures inside.
    EXPECT_TRUE(Has(manual.Join({one}, false, true), "<body><img src=\"data:image/png;base64,iVBORw==\""));
}

// Each broken style sheet adds a note and drops its rules, and the remaining pages are still
// joined.
TEST(KeepLook, BadStyleSheetsAreReportedAndTheJobGoesOn)
{
    Manual manual;
    // loop.css and loop2.css import each other, so following imports must detect the cycle.
    manual.dir.Write("loop.css", "@import 'loop2.css'; a{color:red}");
    manual.dir.Write("loop2.css", "@import url(loop.css); b{color:blue}");
    // The length 17 is passed explicitly, so the embedded NUL byte and what follows it are kept in
    // the file.
    manual.dir.Write("bad.css", std::string("p{color:\"red\n}\0\xFF{", 17));
    std::string huge;
    // Repeats a small rule with a url() until the sheet holds at least Huge bytes.
    while (huge.size() < Huge) {
        huge += ".c{background:url(x.png)} ";
    }
    manual.dir.Write("huge.css", huge);
    const auto one = manual.dir.Write(
        "one.html", "<link rel=stylesheet href=loop.css><link rel=stylesheet href=missing.css>"
                    "<link rel=stylesheet href=bad.css><link rel=stylesheet href=huge.css><p>text</p>");
    const auto two = manual.dir.Write("two.html", "<p>two</p>");
    const std::string joined = manual.Join({one, two}, true);
    EXPECT_TRUE(Has(joined, "<p>two</p>"));
    // The joined text being larger than the sheet shows that the huge sheet was included rather
    // than dropped.
    EXPECT_GT(joined.size(), huge.size());
    const std::string notes = manual.Notes();
    EXPECT_TRUE(Has(notes, "loop2.css imports")) << notes;
    EXPECT_TRUE(Has(notes, "missing.css\": No such file or directory. Its rules are left out.")) << notes;
    EXPECT_TRUE(Has(notes, "bad.css has syntax errors")) << notes;
    // Exactly three failures: the loop, the missing sheet and the syntax errors. The huge sheet
    // adds none.
    EXPECT_EQ(manual.failures.size(), 3u) << notes;
}

TEST(KeepLook, TheWordRouteKeepsEachDocumentsLookAndWordsMarker)
{
    Manual manual;
    // Writes a page that carries the Word marker and a colour rule of its own, so each part's
    // scoped style can be told apart.
    auto word = [&](const std::string& name, const std::string& colour) {
        return manual.dir.Write(name, "<html><head><meta name=ProgId content=Word.Document><style>p.MsoNormal{color:" +
                                          colour + "}</style></head><body><p class=MsoNormal>" + name + "</p>");
    };
    const std::string joined = manual.Join({word("one.htm", "red"), word("two.htm", "blue")}, true);
    EXPECT_TRUE(Has(joined, "<meta name=ProgId content=Word.Document>"));
    EXPECT_TRUE(Has(joined, "<style>p.MsoNormal:where(#tarvello-part-1,#tarvello-part-1 *){color:red}</style>"
                            "<tarvello-html id=\"tarvello-part-1\"><tarvello-body><p class=\"MsoNormal\">one.htm</p>"));
    EXPECT_TRUE(Has(joined, "<style>p.MsoNormal:where(#tarvello-part-2,#tarvello-part-2 *){color:blue}</style>"))
        << joined;
}

// /tmp/t/../docs is /tmp/docs, and seen from /home/me/out that is ../../../tmp/docs. The space is
// percent-encoded as %20. Fragments, absolute and data URLs, and a value starting with an unknown
// entity are left as written.
TEST(KeepLook, SavingRewritesRelativeAddressesForWhereTheDocumentIsSaved)
{
    const std::string document =
        "<img src=\"../docs/a b.png\" srcset=\"../docs/p.png 2x, http://x/y.png 3x\"><a href=\"#x\">x</a>"
        "<a href='../docs/p.html?q=1&amp;r=2#s'>p</a><p style=\"background:url(../docs/bg.png)\">"
        "<style>p{background:url(\"../docs/c.png\")}</style><svg><image href=\"../docs/i.svg\"/></svg>"
        "<a href=\"data:text/plain,1\">d</a><a href=\"&unknown;../x\">u</a>";
    EXPECT_EQ(engine::RebaseAddresses(document, "/tmp/t", "/home/me/out"),
              "<img src=\"../../../tmp/docs/a%20b.png\" srcset=\"../../../tmp/docs/p.png 2x, http://x/y.png 3x\">"
              "<a href=\"#x\">x</a><a href=\"../../../tmp/docs/p.html?q=1&amp;r=2#s\">p</a>"
              "<p style=\"background:url(../../../tmp/docs/bg.png)\"><style>p{background:url("
              "\"../../../tmp/docs/c.png\")}</style><svg><image href=\"../../../tmp/docs/i.svg\"/></svg>"
              "<a href=\"data:text/plain,1\">d</a><a href=\"&unknown;../x\">u</a>");
}

} // namespace
} // namespace tarvello::join
