// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/myhtml_access.h"
#include "engine/open_elements_index.h"

namespace tarvello::engine {

// MyHTML's tree builder, made to build what browsers build and to do it in time linear in the depth.
//
// This library defines a few of MyHTML's public tree-builder functions itself. MyHTML calls them through
// the dynamic linker, so the program's definitions are the ones it uses; each calls on to MyHTML's own.
// - The depth limit of browsers, which every parse gets. Chromium's tree builder inserts an element or a
//   comment that would become the last child of the current node as the last child of the current node's
//   parent instead once the tree is deep enough: when the stack of open elements, counting the new
//   element if it goes onto the stack, holds more than 513 entries (html and body included), so that
//   <body> holds at most 511 nested elements. Text still goes into the current node, foster-parented
//   content where foster parenting puts it, and every element still goes onto the stack, so the end tags
//   that follow close what they would close without the limit.
// - Foreign content ends as the standard now says: </p> and </br> inside SVG or MathML, and an HTML start
//   tag such as <div> inside SVG or MathML while parsing a fragment, close the foreign elements.
// - While a session is open for a tree on the calling thread, the questions the tree builder asks of its
//   stack of open elements are answered from an index once the stack is deep enough for that to pay:
//   MyHTML walks the stack for each, so deep documents took time quadratic in their depth.
//
// A session covers the parsing of one tree on one thread; sessions do not nest.
class TreeBuilderSession {
public:
    // How many entries the stack of open elements may hold, counting an element about to be pushed,
    // before what is inserted goes beside the current node.
    static constexpr size_t MostOpenElements = 513;

    explicit TreeBuilderSession(myhtml_tree_t* tree);
    // A session over a tree that is parsed a piece at a time, with an index that outlives the session, so
    // that each piece's session takes the index as the last one left it instead of building it anew (its
    // owner clears it before the tree is destroyed).
    TreeBuilderSession(myhtml_tree_t* tree, OpenElementsIndex& index);
    ~TreeBuilderSession();
    TreeBuilderSession(const TreeBuilderSession&) = delete;
    TreeBuilderSession& operator=(const TreeBuilderSession&) = delete;

    // Throws when the program's functions are not the ones MyHTML calls (a statically linked MyHTML, say),
    // so that a parse never silently builds a different tree.
    static void CheckHooked();
    // From which depth of the stack of open elements the index answers (64 unless changed); tests use 0.
    static void IndexFromDepth(size_t depth);

private:
    myhtml_tree_t* tree_;
    OpenElementsIndex ownIndex_;
    OpenElementsIndex* index_;
};

} // namespace tarvello::engine
