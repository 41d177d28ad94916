// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/document_content.h"
#include "core/ascii.h"

#include "engine/html_serializer.h"

#include <algorithm>
#include <string_view>

namespace tarvello::word {
namespace {

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value without white space, in lower case: "Page-Break-Before: always" reads "page-break-before:always".
std::string Squeezed(std::string_view value)
{
    std::string out;
    for (char c : value) {
        if (!IsAsciiSpace(c)) {
            out += AsciiLower(c);
        }
    }
    return out;
}

// A <span> without attributes that holds only <br clear=all style='...page-break-before:always...'>.
bool IsWordPageBreak(engine::HtmlNode node)
{
    if (!node.IsHtml("span") || !node.Attributes().empty()) {
        return false;
    }
    const engine::HtmlNode br = node.FirstChild();
    if (!br || !br.IsHtml("br") || br.NextSibling()) {
        return false;
    }
    bool clearAll = false;
    bool pageBreak = false;
    for (const engine::HtmlAttribute& attribute : br.Attributes()) {
        if (attribute.prefix.empty() && attribute.localName == "clear") {
            clearAll = Squeezed(attribute.value) == "all";
        } else if (attribute.prefix.empty() && attribute.localName == "style") {
            pageBreak = Squeezed(attribute.value).find("page-break-before:always") != std::string::npos;
        }
    }
    return clearAll && pageBreak;
}

bool IsComment(engine::HtmlNode node, std::string_view text)
{
    return node && node.Kind() == engine::HtmlNodeKind::Comment && node.Text() == text;
}

// The browsers' helper in front of a page break that the engine wrote: the comment that opens Word's block for
// other readers, the marked element, the comment that ends the block. It is written again with the break.
bool IsPageBreakHelper(engine::HtmlNode node)
{
    if (!IsComment(node, "[if !supportLineBreakNewLine]")) {
        return false;
    }
    const engine::HtmlNode marker = node.NextSibling();
    if (!marker || marker.Kind() != engine::HtmlNodeKind::Element) {
        return false;
    }
    const std::vector<engine::HtmlAttribute> attributes = marker.Attributes();
    const bool marked = std::any_of(attributes.begin(), attributes.end(), [](const engine::HtmlAttribute& attribute) {
        return attribute.prefix.empty() && attribute.localName == "data-tarvello-page-break";
    });
    return marked && IsComment(marker.NextSibling(), "[endif]");
}

bool IsWhiteSpaceText(engine::HtmlNode node)
{
    if (node.Kind() != engine::HtmlNodeKind::Text) {
        return false;
    }
    const std::string_view text = node.Text();
    return std::all_of(text.begin(), text.end(), IsAsciiSpace);
}

void AppendBodyStartTag(std::string& out, const DocumentContent& document)
{
    out += "<body";
    for (const engine::HtmlAttribute& attribute : document.bodyAttributes) {
        out += ' ';
        out += attribute.QualifiedName();
        out += "=\"";
        engine::AppendEscaped(out, attribute.value, true);
        out += '"';
    }
    out += '>';
}

size_t ContentSize(const DocumentContent& document)
{
    size_t size = 0;
    for (const std::string& sheet : document.styleSheets) {
        size += sheet.size() + 20;
    }
    for (const std::string& piece : document.content) {
        size += piece.size() + 1;
    }
    return size + 512;
}

bool IsBlockName(std::string_view name)
{
    static constexpr std::string_view blocks[] = {
        "address", "article", "aside", "blockquote", "dd",  "div",     "dl",    "dt",     "figcaption", "figure",
        "footer",  "h1",      "h2",    "h3",         "h4",  "h5",      "h6",    "header", "hr",         "li",
        "main",    "nav",     "ol",    "p",          "pre", "section", "table", "tr",     "ul"};
    return std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks);
}

// What a serialized top-level piece starts with, as a page break before it meets it: a block, content in a
// line (text or any other element), or nothing that counts (white space and comments, which style sheets'
// sibling selectors pass over too).
enum class PieceStart { PassedOver, Block, Line };

PieceStart StartOf(std::string_view piece)
{
    if (piece.empty() || (piece.front() != '<' && std::all_of(piece.begin(), piece.end(), IsAsciiSpace)) ||
        piece.starts_with("<!")) {
        return PieceStart::PassedOver;
    }
    if (piece.front() != '<') {
        return PieceStart::Line; // text
    }
    const size_t end = piece.find_first_of(" \t\n\r\f/>", 1);
    std::string name(piece.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    for (char& c : name) {
        c = AsciiLower(c);
    }
    return IsBlockName(name) ? PieceStart::Block : PieceStart::Line;
}

// For each piece, whether it is a page break that comes before content that starts in a line.
std::vector<bool> BreaksBeforeALine(const std::vector<std::string>& content)
{
    std::vector<bool> beforeLine(content.size(), false);
    PieceStart next = PieceStart::Block; // what the end of the body counts as
    for (size_t k = content.size(); k-- > 0;) {
        if (content[k] == WordPageBreakHtml) {
            beforeLine[k] = next == PieceStart::Line;
            next = PieceStart::Block; // a break right before another: the second starts the page
            continue;
        }
        const PieceStart start = StartOf(content[k]);
        if (start != PieceStart::PassedOver) {
            next = start;
        }
    }
    return beforeLine;
}

void AppendStylesBodyAndContent(std::string& out, const DocumentContent& document)
{
    const std::vector<bool> beforeLine = BreaksBeforeALine(document.content);
    for (const std::string& sheet : document.styleSheets) {
        out += "<style>";
        out += sheet;
        out += "</style>\n";
    }
    const bool lineSheetHeld = std::find(document.styleSheets.begin(), document.styleSheets.end(),
                                         PageBreakBeforeLineStyleSheet) != document.styleSheets.end();
    if (!lineSheetHeld && std::find(beforeLine.begin(), beforeLine.end(), true) != beforeLine.end()) {
        out += "<style>";
        out += PageBreakBeforeLineStyleSheet;
        out += "</style>\n";
    }
    out += "</head>\n\n";
    AppendBodyStartTag(out, document);
    out += '\n';
    for (size_t k = 0; k < document.content.size(); ++k) {
        out += beforeLine[k] ? std::string_view(WordPageBreakBeforeLineHtml) : std::string_view(document.content[k]);
    }
    out += "\n</body>\n\n</html>\n";
}

bool IsSkipped(engine::HtmlNode node)
{
    return node.IsHtml("script") || node.IsHtml("style") || node.IsHtml("template") || node.IsHtml("noscript") ||
           node.IsHtml("head") || node.IsHtml("title");
}

bool IsBlock(engine::HtmlNode node)
{
    return node.Namespace() == engine::HtmlNamespace::Html && IsBlockName(node.LocalName());
}

void EndLine(std::string& text)
{
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
}

// Appends text with every run of white space written as one space, and none at the start of a line.
void AppendCollapsed(std::string& text, std::string_view data)
{
    for (char c : data) {
        if (IsAsciiSpace(c)) {
            if (!text.empty() && text.back() != '\n' && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
}

} // namespace

DocumentContent DocumentContentFromHtml(std::string utf8, const engine::ParseLimits& limits)
{
    const engine::HtmlDocument parsed = engine::HtmlDocument::Parse(std::move(utf8), limits);
    DocumentContent document;
    MergeStyleSheets(document, parsed.HeadStyleTexts());
    const engine::HtmlNode body = parsed.Body();
    if (!body) {
        return document;
    }
    document.bodyAttributes = body.Attributes();
    // White space at the start and the end of the body is only the layout of the file (the parser moves the
    // line breaks after </body> into the body), so it is not kept: saving and opening again adds nothing.
    engine::HtmlNode first = body.FirstChild();
    while (first && IsWhiteSpaceText(first)) {
        first = first.NextSibling();
    }
    engine::HtmlNode last;
    for (engine::HtmlNode node = first; node; node = node.NextSibling()) {
        if (!IsWhiteSpaceText(node)) {
            last = node;
        }
    }
    int helperNodesLeft = 0;
    for (engine::HtmlNode node = first; node; node = node == last ? engine::HtmlNode() : node.NextSibling()) {
        if (helperNodesLeft > 0) {
            --helperNodesLeft;
        } else if (IsPageBreakHelper(node)) {
            helperNodesLeft = 2;
        } else if (IsWordPageBreak(node)) {
            document.content.emplace_back(WordPageBreakHtml);
        } else {
            std::string piece;
            engine::SerializeNode(node, piece);
            document.content.push_back(std::move(piece));
        }
    }
    return document;
}

void MergeStyleSheets(DocumentContent& document, const std::vector<std::string>& sheets)
{
    for (const std::string& sheet : sheets) {
        if (std::find(document.styleSheets.begin(), document.styleSheets.end(), sheet) == document.styleSheets.end()) {
            document.styleSheets.push_back(sheet);
        }
    }
}

std::string ClipboardHtml(const DocumentContent& document)
{
    std::string out;
    out.reserve(ContentSize(document));
    out += "<html>\n<head>\n<meta charset=\"utf-8\">\n";
    AppendStylesBodyAndContent(out, document);
    return out;
}

std::string WordHtml(const DocumentContent& document)
{
    std::string out;
    out.reserve(ContentSize(document));
    // Word's namespaces, so that Word reads its own elements (<o:p> and the like) back as its own.
    out += "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\n"
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
           "xmlns:w=\"urn:schemas-microsoft-com:office:word\"\n"
           "xmlns=\"http://www.w3.org/TR/REC-html40\">\n\n<head>\n";
    out += "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n";
    out += WordMarker;
    out += "\n";
    out += "<meta name=Generator content=\"Tarvello document engine\">\n";
    AppendStylesBodyAndContent(out, document);
    return out;
}

std::string PlainText(const engine::HtmlDocument& document)
{
    std::string text;
    const engine::HtmlNode body = document.Body();
    engine::HtmlNode node = body ? body.FirstChild() : engine::HtmlNode();
    while (node) {
        if (node.Kind() == engine::HtmlNodeKind::Text) {
            AppendCollapsed(text, node.Text());
        } else if (node.Kind() == engine::HtmlNodeKind::Element && !IsSkipped(node)) {
            if (node.IsHtml("br")) {
                text += '\n';
            } else if (node.FirstChild()) {
                node = node.FirstChild();
                continue;
            } else if (IsBlock(node)) {
                EndLine(text);
            }
        }
        // Climb out of every element this node ends, closing the blocks among them.
        while (node != body && !node.NextSibling()) {
            node = node.Parent();
            if (node != body && IsBlock(node)) {
                EndLine(text);
            }
        }
        node = node == body ? engine::HtmlNode() : node.NextSibling();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace tarvello::word
