// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the engine feeds MyHTML: in pieces that end only where the parser is plainly between tags, with the
// fixes the library needs at the end of its input. Shared by whole documents (HtmlDocument) and documents
// parsed as a stream (BodyContentStream). Internal to the engine: only its .cpp files include it.

#include "engine/html_document.h"
#include "engine/myhtml_access.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace tarvello::engine::pieces {

// Throws std::runtime_error when the library reports a failure.
void Check(mystatus_t status);

// Where the first "<" of a tag whose name starts with lowerNeedle ("<plaintext") stands, or text.size().
size_t FindNoCase(std::string_view text, std::string_view lowerNeedle);

// Where the piece that starts at "at" ends: the last safe boundary within the piece's size, else the first
// one after it; without one, the end of the text when the text is final, else npos (wait for more).
size_t PieceEnd(std::string_view text, size_t at, size_t piece, bool final);

// The piece size, shortened so that the piece holds at most so many tags.
size_t TagLimitedSize(std::string_view text, size_t at, size_t piece);

// The size of the next piece, adapted to how long the last one kept the parser busy, so that the limits are
// checked often even where the parser slows down (deep nesting makes it quadratic).
class PieceSizer {
public:
    // A fixed size, or 0 to adapt; an adapted size never exceeds largest.
    explicit PieceSizer(size_t fixed, size_t largest = 2 * 1024 * 1024);
    size_t Size() const { return size_; }
    void Took(std::chrono::steady_clock::duration took);

private:
    size_t size_;
    size_t largest_;
    bool fixed_;
};

// A run of two or more NUL characters becomes one (the library garbles the text after such a run). Keeps
// the state between pieces of one text.
class NulRunCollapser {
public:
    void Collapse(std::string& text);

private:
    bool afterNul_ = false;
};

// Tells the library that the pieces before the one where its current token starts are done with. It looks
// up every token's position by walking its list of pieces from the first, so a document fed in many pieces
// would otherwise cost the number of pieces for every token. Call after each piece.
void ForgetFinishedInput(myhtml_tree_t* tree);

// Puts the tokenizer where the library ends right when the input ends inside a tag.
void DropUnfinishedTag(myhtml_tree_t* tree);

// With scripting enabled the content of <noscript> is raw text, but the library decodes character
// references in it; its text is taken from the source again (rawText gives the source's text at a position
// of the parser's input, and false when it has none there).
void RestoreNoscriptText(myhtml_tree_t* tree,
                         const std::function<bool(size_t begin, size_t length, std::string& text)>& rawText);

// A parser and a document of it, set up as the engine parses: single-threaded, scripting enabled, UTF-8.
// Each throws std::runtime_error when the library cannot make one.
myhtml_t* NewParser();
myhtml_tree_t* NewTree(myhtml_t* parser);

// Watches the tokens for the first doctype. Once the tree builder has taken it (that is, when the next
// token arrives), the document mode is decided from its name and identifiers as the standard says: the
// library misses some quirks doctypes, such as identifiers written without a space between them.
struct DoctypeWatch {
    bool seen = false;
    bool settled = false;
};

void WatchDoctype(myhtml_tree_t* tree, DoctypeWatch& watch);

myhtml_tree_compat_mode ToCompat(QuirksMode mode);
QuirksMode FromCompat(myhtml_tree_compat_mode mode);

} // namespace tarvello::engine::pieces
