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

// The page break as Word writes it in HTML, after a helper that only browsers see. Browsers ignore a page break
// on a line break (an inline box, whatever its display), and the line break's own line would sit on a page of
// its own between Word's named pages (div.WordSection1 {page:WordSection1}). So an empty element marked
// data-tarvello-page-break comes first, inside the block that Word's readers skip (Word itself writes
// <![if !supportLineBreakNewLine]> blocks for browsers); PageBreakStyleSheet puts the marker and Word's line
// break away in browsers and starts a new page at the element that follows. Word reads only its own break.
inline constexpr const char* WordPageBreakHtml =
    "<![if !supportLineBreakNewLine]><i data-tarvello-page-break hidden></i><![endif]>"
    "<span><br clear=all style='mso-special-character:line-break;page-break-before:always'></span>";

// The rules that make WordPageBreakHtml print in browsers; Word ignores rules on attribute selectors. The engine
// adds the sheet to a document with its first page break. Word's named pages stay, so Word's paper size and
// margins hold in print, and the break never leaves a page with only the line break on it.
inline constexpr const char* PageBreakStyleSheet =
    "\n/* In browsers too, the page breaks the join inserts start a new page, and nothing else does */\n"
    "[data-tarvello-page-break], [data-tarvello-page-break] + span {display:none !important;}\n"
    "[data-tarvello-page-break] + span + * {break-before:page;}\n";

// The same page break where what follows it starts in a line (text, or an element that is not a block): a
// break before anything but a block never comes, so there the marker itself, shown as a block of no height,
// starts the new page. Written in place of WordPageBreakHtml when a document is written out, with
// PageBreakBeforeLineStyleSheet; read back, it is WordPageBreakHtml again.
inline constexpr const char* WordPageBreakBeforeLineHtml =
    "<![if !supportLineBreakNewLine]><i data-tarvello-page-break=line hidden></i><![endif]>"
    "<span><br clear=all style='mso-special-character:line-break;page-break-before:always'></span>";

inline constexpr const char* PageBreakBeforeLineStyleSheet =
    "\n/* Before content that starts in a line, the page break's marker starts the new page itself */\n"
    "i[data-tarvello-page-break=line] {display:block !important; break-before:page;}\n"
    "i[data-tarvello-page-break=line] + span + * {break-before:auto;}\n";

// What the document engine keeps of an HTML document: the style sheets of its head, the attributes of its
// body and its body content, one serialized piece per top-level node of the body (a page break is one piece).
struct DocumentContent {
    std::vector<std::string> styleSheets; // the texts of the head's <style> elements, each distinct text once
    std::vector<engine::HtmlAttribute> bodyAttributes;
    std::vector<std::string> content;
};

// Parses a whole HTML document (UTF-8) into what the engine keeps of it. A page break in Word's form, however
// it was written, becomes the piece WordPageBreakHtml (with the browsers' helper in front of it, which is read
// as part of the break). Throws ParseInterrupted when the limits end the parse.
DocumentContent DocumentContentFromHtml(std::string utf8, const engine::ParseLimits& limits = {});

// Adds every sheet that the document does not hold yet, in order.
void MergeStyleSheets(DocumentContent& document, const std::vector<std::string>& sheets);

// A complete HTML document with the document's style sheets, body attributes and content, as it goes on the
// clipboard. Here and in WordHtml, a page break before content that starts in a line is written as
// WordPageBreakBeforeLineHtml.
std::string ClipboardHtml(const DocumentContent& document);

// The document as Word saves HTML: the Word marker, a UTF-8 charset declaration, the style sheets, the body
// attributes and the content.
std::string WordHtml(const DocumentContent& document);

// The text a reader sees in the body of a parsed document: the text nodes outside scripts, styles and
// templates, with a line break for every <br> and after every block.
std::string PlainText(const engine::HtmlDocument& document);

} // namespace tarvello::word
