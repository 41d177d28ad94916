// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"
#include "engine/html_node.h"

#include <string>
#include <vector>

namespace tarvello::word {

// Microsoft Word marks the HTML it saves with this element.
inline constexpr const char* WordMarker = "<meta name=ProgId content=Word.Document>";

// The page break as Word writes it in HTML.
inline constexpr const char* WordPageBreakHtml =
    "<span><br clear=all style='mso-special-character:line-break;page-break-before:always'></span>";

// Browsers ignore a page break on a line break, which is an inline box, unless the line break is made a block
// of its own; this sheet does that for Word's page breaks. It also takes back the named pages of Word's
// sections (div.WordSection1 {page:WordSection1}), with which a browser would start a new page wherever a
// Word document meets another document. The engine adds it to a document with its first page break, like any
// other sheet, so that in the preview's print exactly Word's page breaks start new pages.
inline constexpr const char* PageBreakStyleSheet =
    "\n/* In browsers too, Word's page breaks, and only they, start a new page */\n"
    "br[style*=\"page-break-before:always\"] {display:block; content:\"\"; break-before:page;}\n"
    "div[class^=\"WordSection\"] {page:auto !important;}\n";

// What the document engine keeps of an HTML document: the style sheets of its head, the attributes of its
// body and its body content, one serialized piece per top-level node of the body (a page break is one piece).
struct DocumentContent {
    std::vector<std::string> styleSheets; // the texts of the head's <style> elements, each distinct text once
    std::vector<engine::HtmlAttribute> bodyAttributes;
    std::vector<std::string> content;
};

// Parses a whole HTML document (UTF-8) into what the engine keeps of it. A page break in Word's form, however
// it was written, becomes the piece WordPageBreakHtml. Throws ParseInterrupted when the limits end the parse.
DocumentContent DocumentContentFromHtml(std::string utf8, const engine::ParseLimits& limits = {});

// Adds every sheet that the document does not hold yet, in order.
void MergeStyleSheets(DocumentContent& document, const std::vector<std::string>& sheets);

// A complete HTML document with the document's style sheets, body attributes and content, as it goes on the
// clipboard.
std::string ClipboardHtml(const DocumentContent& document);

// The document as Word saves HTML: the Word marker, a UTF-8 charset declaration, the style sheets, the body
// attributes and the content.
std::string WordHtml(const DocumentContent& document);

// The text a reader sees in the body of a parsed document: the text nodes outside scripts, styles and
// templates, with a line break for every <br> and after every block.
std::string PlainText(const engine::HtmlDocument& document);

} // namespace tarvello::word
