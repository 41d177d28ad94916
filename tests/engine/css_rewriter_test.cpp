// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_rewriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvello::engine {
namespace {

// This is the suffix each confined selector gets for anchor "p". It matches the element with id p
// or anything inside it. Because :where() counts nothing toward specificity, the selector keeps
// its weight.
constexpr std::string_view Where = ":where(#p,#p *)";

// One part's sheets over a set of files; addresses become "moved/" + address.
struct Part {
    // Sheets are keyed by the address exactly as an @import writes it.
    std::map<std::string, std::string> files; // imported sheets by address
    // This collects both the imports that loadImport cannot find and every text the rewriter
    // reports.
    std::vector<std::string> reports;
    CssRewriteSettings settings;

    explicit Part(std::string anchor = "p")
    {
        settings.anchorId = std::move(anchor);
        // Font addresses go under "fonts/" and all others under "moved/". For example, url(a.woff)
        // inside @font-face becomes url(fonts/a.woff).
        settings.rewriteAddress = [](const CssAddress& address) -> std::optional<std::string> {
            return std::string(address.use == CssAddressUse::Font ? "fonts/" : "moved/") + std::string(address.url);
        };
        // This lambda and report capture this, so a Part has to stay where it was constructed
        // while its settings are in use.
        settings.loadImport = [this](const CssAddress& address) -> std::optional<CssImportedSheet> {
            const auto found = files.find(std::string(address.url));
            if (found == files.end()) {
                reports.push_back("missing " + std::string(address.url));
                return std::nullopt;
            }
            return CssImportedSheet{found->second, "file:///" + found->first, found->first};
        };
        settings.report = [this](const std::string& text) { reports.push_back(text); };
    }

    // Every sheet of the part rewritten, joined by " | ".
    std::string Rewrite(const std::vector<std::string>& sheets, CssNameRegistry& registry, int number = 1,
                        std::string_view media = {}) const
    {
        // The order matters: every sheet is scanned first, then the names are settled against the
        // registry under this part's number, and only then is any sheet written. That way a name
        // defined in a later sheet is already settled when an earlier one uses it.
        CssRewriter rewriter(settings);
        for (const std::string& sheet : sheets) {
            rewriter.Scan({sheet, "file:///page.html", "page.html", media});
        }
        rewriter.SettleNames(registry, number);
        std::string out;
        for (const std::string& sheet : sheets) {
            // One sheet can yield several texts. Each imported sheet comes first as a text of its
            // own, followed by the importing sheet, as the import test shows.
            for (const std::string& text : rewriter.RewriteSheet({sheet, "file:///page.html", "page.html", media})) {
                out += (out.empty() ? "" : " | ") + text;
            }
        }
        return out;
    }

    std::string Rewrite(const std::string& sheet) const
    {
        // A fresh registry keeps single-sheet calls from sharing names with one another.
        CssNameRegistry registry;
        return Rewrite(std::vector<std::string>{sheet}, registry);
    }
};

// Each backtick in an expectation stands for Where, so the expectations show exactly where
// confinement is added.
std::string W(std::string_view text)
{
    std::string out;
    for (char c : text) {
        out += c == '`' ? std::string(Where) : std::string(1, c);
    }
    return out;
}

TEST(CssRewriter, ConfinesEverySelectorWithoutChangingItsSpecificity)
{
    Part part;
    // The suffix goes on the leftmost compound of each selector. When that compound is only a
    // pseudo-element, the suffix goes in front of it.
    EXPECT_EQ(part.Rewrite("p, div > a:hover::before,::selection{x:y}"),
              W("p`, div` > a:hover::before,`::selection{x:y}"));
    // :root (0,1,0) becomes [id] (0,1,0) plus a :where() that counts nothing, so its specificity
    // is unchanged. The legacy single-colon ":before" is still kept after the suffix, while
    // ":first-letter" in a later compound is left alone.
    EXPECT_EQ(part.Rewrite("html body.c p:first-letter{} :root{--a:1} *{} a:before{}"),
              W("tarvello-html` tarvello-body.c p:first-letter{} [id]:where(tarvello-html)`{--a:1} *`{} a`:before{}"));
    // Inside :is() and the like, names are followed but nothing is added.
    EXPECT_EQ(part.Rewrite(":is(html,.a) p:not(:root, body) li:nth-child(2n+1 of body, .x){}"),
              W(":is(tarvello-html,.a)` p:not([id]:where(tarvello-html), tarvello-body) "
                "li:nth-child(2n+1 of tarvello-body, .x){}"));
    // Classes, attributes and pseudo-classes named like the elements stay; so do invalid selectors.
    EXPECT_EQ(part.Rewrite(".html [body] :body > x, p..{} ; q{}"), W(".html` [body] :body > x, p..`{} ;` q{}"));
}

TEST(CssRewriter, KeepsGroupRulesAndNesting)
{
    Part part;
    // Style rules inside @media, @supports and @container are confined. Their conditions pass
    // through unchanged.
    EXPECT_EQ(part.Rewrite("@media print{@supports (display:grid){a:hover{b:c}}} @container x (width>1px){p{}}"),
              W("@media print{@supports (display:grid){a:hover`{b:c}}} @container x (width>1px){p`{}}"));
    // Nested rules are relative to their confined parent: only names change in them.
    EXPECT_EQ(part.Rewrite(".a{color:red; &:hover{} body &{} @media print{color:blue; .b{}}}"),
              W(".a`{color:red; &:hover{} tarvello-body &{} @media print{color:blue; .b{}}}"));
    // This expectation has no backticks: keyframe selectors, @page selectors and @font-face get no
    // suffix, and only the font address changes.
    EXPECT_EQ(part.Rewrite("@keyframes k{from{a:b}50%{c:d}} @page :first{margin:1cm} @font-face{src:url(a.woff)}"),
              "@keyframes k{from{a:b}50%{c:d}} @page :first{margin:1cm} @font-face{src:url(fonts/a.woff)}");
}

TEST(CssRewriter, RenamesIdsAndHandsOverAddresses)
{
    Part part;
    part.settings.idRenames = {{"a", "a-2"}, {"x y", "x y-2"}};
    EXPECT_EQ(
        part.Rewrite("#a, [id=a], [id=\"x y\"], #x\\ y, #b{color:#a;filter:url(#a);mask:url('#x y')}"),
        W("#a-2`, [id=\"a-2\"]`, [id=\"x y-2\"]`, #x\\ y-2`, #b`{color:#a;filter:url(#a-2);mask:url(\"#x y-2\")}"));
    // Spaces inside url() are trimmed. A bare string in image-set() is treated as an address and
    // moved like url().
    EXPECT_EQ(part.Rewrite("p{background:url( a.png ) , url(\"b c.png\"), image-set('d.png' 1x, url(e.png) 2x)}"),
              W("p`{background:url(moved/a.png) , url(\"moved/b c.png\"), image-set(\"moved/d.png\" 1x, "
                "url(moved/e.png) 2x)}"));
    CssRewriter rewriter(part.settings);
    // This path rewrites declarations on their own, with no selector and so no suffix. It still
    // renames ids and moves addresses.
    EXPECT_EQ(rewriter.RewriteDeclarations("background:url(x.png);clip-path:url(#a)", "file:///"),
              "background:url(moved/x.png);clip-path:url(#a-2)");
}

TEST(CssRewriter, ImportsBecomeSheetsOfTheirOwnUnderTheirConditions)
{
    Part part;
    // a.css imports b.css under a layer, a supports condition and a media query. loop.css and
    // loop2.css import each other.
    part.files = {{"a.css", "@import 'b.css' layer(base) supports(display:grid) screen; a{x:url(i.png)}"},
                  {"b.css", "b{}"},
                  {"loop.css", "@import 'loop2.css'; l{}"},
                  {"loop2.css", "@import url(loop.css); m{}"}};
    // Each import turns into a sheet of its own, wrapped in its conditions from the outermost
    // importer inward: print, then layer base, then the grid support, then screen. The @import
    // text leaves only spaces behind, and the missing import is left out of the output.
    EXPECT_EQ(
        part.Rewrite("@charset 'utf-8';@layer x; @import url(a.css) print; @import 'missing.css'; p{}"),
        W("@charset 'utf-8';@layer x;  | @media print{@layer base{@supports (display:grid){@media screen{b`{}}}}} "
          "| @media print{ a`{x:url(moved/i.png)}} |  p`{}"));
    EXPECT_EQ(part.reports, std::vector<std::string>({"missing missing.css"}));
    part.reports.clear();
    // A loop is cut and said; an @import after a rule is ignored by browsers and must not load unconfined.
    EXPECT_EQ(part.Rewrite("@import 'loop.css'; p{} @import 'a.css';"), W(" m`{} |  l`{} |  p`{} "));
    ASSERT_EQ(part.reports.size(), 1u);
    EXPECT_NE(part.reports[0].find("loop2.css imports loop.css"), std::string::npos);
}

TEST(CssRewriter, PartsThatDefineANameDifferentlyKeepItApart)
{
    CssNameRegistry registry;
    // first defines a font, a keyframes rule, a counter style and a layer; other defines the same
    // names differently.
    const std::string first = "@font-face{font-family:Lato;src:url(a.woff)} @keyframes spin{} "
                              "@counter-style star{system:cyclic} @layer base{p{font:12px lato,serif}}";
    const std::string other = "@font-face{font-family:\"Lato\";src:url(b.woff)} @keyframes spin{to{x:y}} "
                              "@counter-style star{system:extends star2} @layer base{p{font:12px lato,serif}}"
                              " q{animation:1s spin;list-style:star;content:counter(c,star)}";
    Part one("p");
    EXPECT_EQ(one.Rewrite({first}, registry, 1),
              W("@font-face{font-family:Lato;src:url(fonts/a.woff)} @keyframes spin{} "
                "@counter-style star{system:cyclic} @layer base{p`{font:12px lato,serif}}"));
    // The same definitions again: nothing is defined twice. Different ones: renamed with every use.
    Part two("p");
    // Part 2 gives identical definitions, so the font, keyframes and counter style are left out
    // and only spaces remain. The layer is still renamed with the part number.
    EXPECT_EQ(two.Rewrite({first}, registry, 2), W("   @layer base-2{p`{font:12px lato,serif}}"));
    Part three("p");
    // The differing names get "-3" at every definition and use. The font-family match ignores
    // case, so "lato" in the shorthand becomes the quoted "Lato-3".
    EXPECT_EQ(three.Rewrite({other}, registry, 3),
              W("@font-face{font-family:\"Lato-3\";src:url(fonts/b.woff)} @keyframes spin-3{to{x:y}} "
                "@counter-style star-3{system:extends star2} @layer base-3{p`{font:12px \"Lato-3\",serif}} "
                "q`{animation:1s spin-3;list-style:star-3;content:counter(c,star-3)}"));
}

TEST(CssRewriter, PartsSharingASheetGetItRewrittenForEachOfThem)
{
    CssSheetCache cache;
    CssNameRegistry registry;
    const std::string sheet = "#top p{background:url(a.png)} @font-face{font-family:F;src:url(f.woff)}";
    std::vector<std::string> written;
    // Three parts share the cache and registry and use different anchors. The third also renames
    // the id top.
    for (const auto& [anchor, renamed] :
         std::vector<std::pair<std::string, std::string>>{{"one", ""}, {"two", ""}, {"three", "top-3"}}) {
        Part part(anchor);
        part.settings.cache = &cache;
        if (!renamed.empty()) {
            part.settings.idRenames = {{"top", renamed}, {"elsewhere", "elsewhere-3"}};
        }
        // The part number is the index plus one, giving 1, 2 and 3.
        written.push_back(part.Rewrite({sheet}, registry, static_cast<int>(written.size()) + 1));
    }
    // A sheet served from the cache still gets each part's own anchor. The @font-face appears only
    // for the first part, since the later parts define F in the same way.
    EXPECT_EQ(written[0], "#top:where(#one,#one *) p{background:url(moved/a.png)} "
                          "@font-face{font-family:F;src:url(fonts/f.woff)}");
    EXPECT_EQ(written[1], "#top:where(#two,#two *) p{background:url(moved/a.png)} ");
    // The id rename still applies to the cached sheet. The rename of "elsewhere" matches nothing
    // in this sheet.
    EXPECT_EQ(written[2], "#top-3:where(#three,#three *) p{background:url(moved/a.png)} ");
}

TEST(CssRewriter, BadInputIsKeptForBrowsersToIgnoreAndClosed)
{
    Part part;
    // Open constructs are closed, so the next sheet is not swallowed; "</style" never reaches the page.
    EXPECT_EQ(part.Rewrite("@media x{p{a:b"), W("@media x{p`{a:b}}"));
    EXPECT_EQ(part.Rewrite("p{a:\"b"), W("p`{a:\"b\"}"));
    EXPECT_EQ(part.Rewrite("p{}/* c"), W("p`{}/* c*/"));
    EXPECT_EQ(part.Rewrite("p{a:url(x"), W("p`{a:url(moved/x)}"));
    EXPECT_EQ(part.Rewrite("p{a:url(x y{"), W("p`{a:url(x y{)}"));
    EXPECT_EQ(part.Rewrite("p{a:\"b\\"), W("p`{a:\"b\\\n\"}"));
    // A backslash at the very end escapes U+FFFD, which keeps the escape valid.
    EXPECT_EQ(part.Rewrite("p{a:b\\"), W("p`{a:b\\\xEF\xBF\xBD}"));
    // "</style" is broken up whatever its case. Inside a string the "<" becomes the escape \3c,
    // while in a comment and in bare text a space is put after the "<".
    EXPECT_EQ(part.Rewrite("p{content:'</style><script>'}/*</STYLE>*/ a</style"),
              W("p`{content:'\\3c /style><script>'}/* /STYLE>*/ a< /style"));
    // The length 7 keeps the embedded NUL in the string. Both the NUL and the invalid byte become
    // U+FFFD.
    EXPECT_EQ(part.Rewrite(std::string("p\0{}\xFF{}", 7)), W("p\xEF\xBF\xBD`{}\xEF\xBF\xBD`{}"));
    EXPECT_FALSE(part.reports.empty());
}

TEST(CssRewriter, HugeAndDeepSheetsTakeLinearTime)
{
    Part part;
    // A 50 MB sheet, and the shapes that make naive parsers quadratic: deep nesting, endless preludes,
    // declarations that look like rules, and one huge url.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr size_t Huge = 5'000'000; // the sanitizers are ten times slower
#else
    // The test asserts nothing about time. A quadratic pass would show up as a run that takes far
    // too long.
    constexpr size_t Huge = 50'000'000;
#endif
    std::string big;
    while (big.size() < Huge) {
        big += "a:hover, .b > c::before { color: red; background: url(x.png) } ";
    }
    // The output must be longer than the input, since every rule gains the suffix and every
    // address gains "moved/".
    EXPECT_GT(part.Rewrite(big).size(), big.size());
    for (const char* unit : {"{", "(", "[", "@media x{", "p{a:b{", "a a ", "url(", ":is("}) {
        std::string deep;
        while (deep.size() < 2'000'000) {
            deep += unit;
        }
        // Each unit is repeated to 2 MB after an open @media. The size check shows that nothing
        // was dropped while the open constructs were closed.
        const std::string rewritten = part.Rewrite("@media y{" + deep);
        EXPECT_GE(rewritten.size(), deep.size()) << unit;
    }
}

} // namespace
} // namespace tarvello::engine
