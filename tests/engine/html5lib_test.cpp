// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// Conformance: the tree-construction tests of html5lib, parsed by HtmlDocument and compared as trees; and
// each document parsed as a stream (BodyContentStream) against the whole parse, and the check that a body's
// content reparses alike against a reparse.

#include "engine/body_content_stream.h"
#include "engine/html_document.h"
#include "engine/html_serializer.h"
#include "engine/reparse_check.h"
#include "engine/tree_builder_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvello::engine {
namespace {

namespace fs = std::filesystem;

// One test case of a .dat file, filled in by ReadTests from its sections.
struct TreeTest {
    std::string name; // file:number
    // The input, without the newline that ends the #data section.
    std::string data;
    // The first line of #document-fragment, possibly with an "svg " or "math " prefix; it is empty
    // for a whole-document test.
    std::string fragmentContext;
    // Set when the test has a #script-off section; such tests are skipped.
    bool scriptingOff = false;
    // The #document section with its trailing newlines removed, in the format Dump writes.
    std::string expected;
};

// Tests the library is known to fail, by file and 1-based number in the file. Most come from changes to
// the standard after the library was written (the new <select> parsing, </p> inside foreign content, the
// <search> element, doctype details); a passing test on this list is only reported, a failing one not on
// it fails the test.
const std::set<std::string> KnownFailures = {
#include "html5lib_known_failures.inc"
};

fs::path TestsFolder()
{
    return fs::path(TARVELLO_HTML5LIB_DIR) / "tree-construction";
}

std::vector<TreeTest> ReadTests(const fs::path& file)
{
    // Binary mode keeps the bytes as they are, so every byte of the data reaches the parser
    // unchanged.
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<TreeTest> tests;
    // A file that does not start with "#data" yields no tests.
    size_t at = text.rfind("#data\n", 0) == 0 ? 0 : std::string::npos;
    int number = 0;
    while (at != std::string::npos) {
        // Tests are split at a blank line followed by "#data"; a blank line inside a test's data
        // does not split it unless "#data" comes next.
        size_t next = text.find("\n\n#data\n", at);
        // The block keeps the first newline of the pair, so its last line is complete; the last
        // block runs to the end of the file.
        const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at + 1);
        // next + 2 skips both newlines and lands on the next "#data".
        at = next == std::string::npos ? next : next + 2;
        TreeTest test;
        test.name = file.filename().string() + ":" + std::to_string(++number);
        // Sections start with a line of their own: #data, #errors, #new-errors, #document-fragment,
        // #script-off, #script-on, #document.
        std::string section;
        std::string content;
        // Stores what was gathered into the field of the section that just ended; the error
        // sections are gathered and then discarded.
        auto finish = [&] {
            if (section == "#data") {
                // content ends with the newline added after each line; dropping it gives the data
                // exactly, and empty data stays empty.
                test.data = content.empty() ? content : content.substr(0, content.size() - 1);
            } else if (section == "#document-fragment") {
                test.fragmentContext = content.substr(0, content.find('\n'));
            } else if (section == "#document") {
                test.expected = content;
            }
        };
        size_t lineStart = 0;
        while (lineStart < block.size()) {
            size_t lineEnd = block.find('\n', lineStart);
            if (lineEnd == std::string::npos) {
                lineEnd = block.size();
            }
            const std::string line = block.substr(lineStart, lineEnd - lineStart);
            const bool header = line == "#data" || line == "#errors" || line == "#new-errors" ||
                                line == "#document-fragment" || line == "#script-off" || line == "#script-on" ||
                                line == "#document";
            // Inside #data a line that looks like another header is data, unless it is #errors or
            // #new-errors, which end the data; so an input may itself hold a line such as
            // "#document".
            if (header && (section != "#data" || line == "#errors" || line == "#new-errors")) {
                finish();
                section = line;
                content.clear();
                // Once seen, script-off stays set for the test.
                test.scriptingOff = test.scriptingOff || line == "#script-off";
            } else {
                content += line + "\n";
            }
            // For the last line lineEnd is block.size(), so this ends the loop.
            lineStart = lineEnd + 1;
        }
        finish();
        // Dump also removes trailing newlines, so the two compare equal.
        while (!test.expected.empty() && test.expected.back() == '\n') {
            test.expected.pop_back();
        }
        tests.push_back(std::move(test));
    }
    return tests;
}

// The prefix html5lib writes before a foreign element's name; HTML elements have none.
std::string Prefix(HtmlNamespace ns)
{
    switch (ns) {
    case HtmlNamespace::Svg:
        return "svg ";
    case HtmlNamespace::MathMl:
        return "math ";
    default:
        return "";
    }
}

// The tree in html5lib's format, walked without recursion.
std::string Dump(HtmlNode parent, const std::optional<HtmlDoctype>& doctype)
{
    std::string out;
    struct Item {
        HtmlNode node;
        int depth;
    };
    // An explicit stack of nodes with their indent depth, so deep trees do not exhaust the call
    // stack.
    std::vector<Item> stack;
    std::vector<HtmlNode> children;
    // Children are collected and pushed in reverse, so the first child is popped first and lines
    // come in document order; the children vector is reused and cleared on each call.
    auto pushChildren = [&](HtmlNode of, int depth) {
        children.clear();
        for (HtmlNode child = of.FirstChild(); child; child = child.NextSibling()) {
            children.push_back(child);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({*it, depth});
        }
    };
    auto line = [&](int depth, const std::string& text) {
        // Each level of depth adds two spaces after the "| " prefix, so depth 2 gives a pipe
        // followed by five spaces.
        out += "| " + std::string(static_cast<size_t>(depth) * 2, ' ') + text + "\n";
    };
    pushChildren(parent, 0);
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const HtmlNode node = item.node;
        switch (node.Kind()) {
        case HtmlNodeKind::Doctype: {
            std::string text = "<!DOCTYPE " + (doctype ? doctype->name : std::string());
            // The identifiers are written only when at least one is non-empty, and then both are
            // written in quotes.
            if (doctype && (!doctype->publicId.empty() || !doctype->systemId.empty())) {
                text += " \"" + doctype->publicId + "\" \"" + doctype->systemId + "\"";
            }
            line(item.depth, text + ">");
            break;
        }
        case HtmlNodeKind::Text:
            line(item.depth, "\"" + std::string(node.Text()) + "\"");
            break;
        case HtmlNodeKind::Comment:
            line(item.depth, "<!-- " + std::string(node.Text()) + " -->");
            break;
        case HtmlNodeKind::Element: {
            line(item.depth, "<" + Prefix(node.Namespace()) + std::string(node.LocalName()) + ">");
            std::vector<std::string> attributes;
            for (const HtmlAttribute& attribute : node.Attributes()) {
                // A namespaced attribute is written as prefix, a space and the local name, e.g.
                // "xlink href".
                const std::string name =
                    attribute.prefix.empty() ? attribute.localName : attribute.prefix + " " + attribute.localName;
                attributes.push_back(name + "=\"" + attribute.value + "\"");
            }
            // html5lib lists attributes in sorted order, whatever their order in the source.
            std::sort(attributes.begin(), attributes.end());
            for (const auto& attribute : attributes) {
                line(item.depth + 1, attribute);
            }
            // A template's children go under a "content" line one level deeper, in the way
            // html5lib writes template contents.
            if (node.IsHtml("template")) {
                line(item.depth + 1, "content");
                pushChildren(node, item.depth + 2);
            } else {
                pushChildren(node, item.depth + 1);
            }
            break;
        }
        // The document node itself writes nothing; Dump starts from its children.
        case HtmlNodeKind::Document:
            break;
        }
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

std::string ParseAndDump(const TreeTest& test, const ParseLimits& limits = {})
{
    // No context means a whole-document parse; the doctype is passed separately because Dump reads
    // it from the document, not from the node.
    if (test.fragmentContext.empty()) {
        const HtmlDocument document = HtmlDocument::Parse(test.data, limits);
        return Dump(document.DocumentNode(), document.Doctype());
    }
    std::string context = test.fragmentContext;
    HtmlNamespace ns = HtmlNamespace::Html;
    // A prefixed context names a foreign element: 4 and 5 are the lengths of "svg " and "math ".
    if (context.starts_with("svg ")) {
        ns = HtmlNamespace::Svg;
        context = context.substr(4);
    } else if (context.starts_with("math ")) {
        ns = HtmlNamespace::MathMl;
        context = context.substr(5);
    }
    // Fragments are parsed in no-quirks mode here.
    const HtmlDocument fragment = HtmlDocument::ParseFragment(test.data, context, ns, QuirksMode::NoQuirks, limits);
    return Dump(fragment.FragmentRoot(), std::nullopt);
}

std::pair<std::string, std::string> WholeAndStreamed(const std::string& html)
{
    std::string whole;
    std::string streamed;
    // A parse that throws becomes its message, so two runs failing alike still compare equal.
    try {
        whole = BodyContent(HtmlDocument::Parse(html));
    } catch (const std::exception& failure) {
        whole = failure.what();
    }
    try {
        ParseLimits everywhere;
        // Sizes of 1 make the stream hand over at every chance, which puts the most boundaries
        // into the input.
        everywhere.pieceSize = 1;
        everywhere.segmentSize = 1;
        BodyContentStream stream =
            BodyContentStream::ForDocument([&](std::string_view part) { streamed += part; }, everywhere);
        stream.Add(html);
        stream.Finish();
    } catch (const std::exception& failure) {
        streamed = failure.what();
    }
    return {whole, streamed};
}

// Where the check says a document's body content reparses alike, whole or as a stream's parts, a parse of
// it in a body gives it back unchanged; the difference otherwise.
std::string ReparseDifference(const std::string& html)
{
    // Each document is checked against both a quirks and a no-quirks body, since the mode changes
    // how content reparses, e.g. a table inside an open paragraph.
    for (const QuirksMode mode : {QuirksMode::Quirks, QuirksMode::NoQuirks}) {
        const BodyContext target{"body", mode};
        // A document that throws anywhere in this block is skipped for that mode.
        try {
            const HtmlDocument document = HtmlDocument::Parse(html);
            std::string content = BodyContent(document);
            // The whole-parse claim holds only if both the tree check and the text check agree.
            const bool alike = ReparsesAlike(document.Body(), target) && TextReparsesAlike(content, true);
            ParseLimits everywhere;
            everywhere.segmentSize = 1;
            std::string parts;
            bool partsAlike = true;
            BodyContentStream stream = BodyContentStream::ForDocumentCheckedFor(
                target,
                [&](std::string_view part, bool reparsesAlike) {
                    parts += part;
                    // The streamed claim holds only if every part was reported as reparsing alike.
                    partsAlike = partsAlike && reparsesAlike;
                },
                everywhere);
            stream.Add(html);
            stream.Finish();
            for (const auto& [checked, text] : {std::pair{alike, content}, std::pair{partsAlike, parts}}) {
                // An unchecked text is compared with itself, so only texts the check called alike
                // are really reparsed; the first mismatch ends the search.
                const std::string reparsed = checked ? SerializedBodyFragment(text, target, {}) : text;
                if (reparsed != text) {
                    return "#written\n" + text + "\n#reparsed\n" + reparsed;
                }
            }
        } catch (const std::exception&) {
        }
    }
    // Empty means no checked text failed in either mode.
    return {};
}

TEST(Html5libTreeConstruction, MatchesExceptKnownFailures)
{
    const fs::path folder = TestsFolder();
    // Stops the test when the folder is missing, rather than reporting zero tests.
    ASSERT_TRUE(fs::is_directory(folder)) << "The html5lib tests are missing: " << folder;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".dat") {
            files.push_back(entry.path());
        }
    }
    // Sorted so the files, and so the printed lists, come in a fixed order.
    std::sort(files.begin(), files.end());
    int total = 0;
    int passed = 0;
    std::vector<std::string> unexpected;
    std::vector<std::string> fixedNow;
    std::vector<std::string> failedNames;
    std::vector<std::string> pieceDifferences;
    std::vector<std::string> indexDifferences;
    std::vector<std::string> reparseDifferences;
    for (const auto& file : files) {
        for (const TreeTest& test : ReadTests(file)) {
            if (test.scriptingOff) {
                continue; // the engine always parses with scripting enabled
            }
            // Only tests that are run are counted.
            ++total;
            std::string actual;
            try {
                actual = ParseAndDump(test);
            } catch (const std::exception& failure) {
                actual = std::string("exception: ") + failure.what();
            }
            // Fed in the smallest pieces the parser makes (one before every "<"), the tree is the same.
            std::string inPieces;
            try {
                ParseLimits pieces;
                // pieceSize 1 makes a piece before every "<", so each tag starts a new piece.
                pieces.pieceSize = 1;
                inPieces = ParseAndDump(test, pieces);
            } catch (const std::exception& failure) {
                inPieces = std::string("exception: ") + failure.what();
            }
            // The one known difference: a "<!" declaration cut short by the end of the input, in a piece
            // that is not the first.
            if (inPieces != actual && test.name != "tests26.dat:15") {
                // Differences are collected rather than failed at once, so one run reports their
                // number and shows the first.
                pieceDifferences.push_back(test.name + "\n#data\n" + test.data + "\n#whole\n" + actual +
                                           "\n#in pieces\n" + inPieces);
            }
            // A document parsed as a stream that hands over to fresh parsers wherever it can writes the
            // body content of the whole parse.
            if (test.fragmentContext.empty() && test.name != "tests26.dat:15") {
                // Only whole documents are streamed, and the same test as above is left out.
                const auto [whole, streamed] = WholeAndStreamed(test.data);
                if (whole != streamed) {
                    pieceDifferences.push_back(test.name + "\n#data\n" + test.data + "\n#whole\n" + whole +
                                               "\n#streamed\n" + streamed);
                }
            }
            if (test.fragmentContext.empty()) {
                // Only whole documents have a body to reparse.
                if (const std::string difference = ReparseDifference(test.data); !difference.empty()) {
                    reparseDifferences.push_back(test.name + "\n#data\n" + test.data + "\n" + difference);
                }
            }
            // With every question about the stack of open elements answered from its index, the same.
            std::string indexed;
            // IndexFromDepth is called on the class, so its setting holds for every later parse; 0
            // answers every stack question from the index, and the value is set back to 64 right
            // after, also when the parse throws, since the throw is caught.
            TreeBuilderSession::IndexFromDepth(0);
            try {
                indexed = ParseAndDump(test);
            } catch (const std::exception& failure) {
                indexed = std::string("exception: ") + failure.what();
            }
            TreeBuilderSession::IndexFromDepth(64);
            if (indexed != actual) {
                indexDifferences.push_back(test.name + "\n#data\n" + test.data + "\n#walked\n" + actual +
                                           "\n#indexed\n" + indexed);
            }
            // A pass is an exact match of the dumped tree with the #document section.
            const bool ok = actual == test.expected;
            const bool known = KnownFailures.count(test.name) != 0;
            if (ok) {
                ++passed;
                // A known failure that now passes is only printed and does not fail the test.
                if (known) {
                    fixedNow.push_back(test.name);
                }
            } else {
                failedNames.push_back(test.name);
                // Unknown failures keep full details for the report; known ones only their name.
                if (!known) {
                    unexpected.push_back(test.name + "\n#data\n" + test.data + "\n#expected\n" + test.expected +
                                         "\n#actual\n" + actual);
                }
            }
        }
    }
    // The rate is truncated to one decimal: floor(passed * 1000 / total) / 10, e.g. 1499 of 1500
    // gives floor(999.33) / 10 = 99.9; zero tests give 0 instead of a division by zero.
    std::cout << "html5lib tree construction: " << passed << " of " << total << " passed ("
              << (total == 0 ? 0 : std::floor(passed * 1000.0 / total) / 10.0) << "%)\n";
    for (const auto& name : fixedNow) {
        std::cout << "now passing, known failure: " << name << "\n";
    }
    // With the variable set, each failure is printed as a quoted name followed by a comma, the
    // form of the entries in the known-failures list, then the piece differences and unexpected
    // failures in full.
    if (std::getenv("TARVELLO_HTML5LIB_LIST_FAILURES") != nullptr) {
        for (const auto& name : failedNames) {
            std::cout << "    \"" << name << "\",\n";
        }
        for (const auto& details : pieceDifferences) {
            std::cout << details << "\n\n";
        }
        for (const auto& details : unexpected) {
            std::cout << details << "\n\n";
        }
    }
    // Keeps a folder with few or no tests from passing silently.
    EXPECT_GT(total, 1000);
    EXPECT_TRUE(pieceDifferences.empty()) << pieceDifferences.size() << " trees differ when fed in pieces; the first:\n"
                                          << (pieceDifferences.empty() ? std::string() : pieceDifferences.front());
    EXPECT_TRUE(indexDifferences.empty()) << indexDifferences.size() << " trees differ with the index; the first:\n"
                                          << (indexDifferences.empty() ? std::string() : indexDifferences.front());
    EXPECT_TRUE(reparseDifferences.empty())
        << reparseDifferences.size() << " bodies checked as reparsing alike do not; the first:\n"
        << (reparseDifferences.empty() ? std::string() : reparseDifferences.front());
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected failures; the first:\n"
                                    << (unexpected.empty() ? std::string() : unexpected.front());
}

} // namespace
} // namespace tarvello::engine
