// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/myhtml_access.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvello::engine {

// Answers what a tree builder asks of its stack of open elements ("is there a p element in button scope?",
// "where is this element?", "the topmost table") in constant time however deep the stack is. MyHTML asks
// by walking the stack from the top, so every <div> of a deeply nested document walks all of it and the
// parse is quadratic in depth.
//
// The index follows the tree's own stack. Before each answer CatchUp compares the two from the top down to
// the first entry they still share: the tree builder pushes and pops at the top, so that costs as much as
// what changed since the last answer. A change inside the stack (an element removed from or inserted into
// its middle) must be announced with ChangedWithin; the index then starts again. Positions are kept in the
// elements' user-data field, which nothing else in this library uses while a document is being parsed.
class OpenElementsIndex {
public:
    OpenElementsIndex() = default;
    OpenElementsIndex(const OpenElementsIndex&) = delete;
    OpenElementsIndex& operator=(const OpenElementsIndex&) = delete;
    ~OpenElementsIndex();

    void CatchUp(const myhtml_tree_t* tree);
    void ChangedWithin() { startAgain_ = true; }
    // Forgets every element, leaving their user-data fields as they were before.
    void Clear();

    // Answers are positions in the stack. The tree builder may replace an element with its clone in place
    // (the adoption agency does), which leaves every position and name right but not the element itself:
    // callers take the element at a position from the tree's own stack, and check a position found for an
    // element there.

    // Where the topmost element of that name is, when it is in that scope (MyHTML's element-in-scope
    // question); ns may be MyHTML_NAMESPACE_UNDEF for any namespace.
    std::optional<size_t> InScope(myhtml_tag_id_t tag, myhtml_namespace_t ns, myhtml_tag_categories scope) const;
    // True when nothing that ends the scope is above the given position.
    bool InScope(size_t position, myhtml_tag_categories scope) const;
    std::optional<size_t> PositionOf(const myhtml_tree_node_t* node) const;
    std::optional<size_t> Topmost(myhtml_tag_id_t tag, myhtml_namespace_t ns) const;
    std::optional<size_t> Bottommost(myhtml_tag_id_t tag, myhtml_namespace_t ns) const;

private:
    static constexpr size_t Scopes = 5; // default, list item, button, table, and the elements that end select scope
    static constexpr size_t Namespaces = MyHTML_NAMESPACE_LAST_ENTRY + 1;

    static size_t ScopeIndex(myhtml_tag_categories scope);
    std::vector<uint32_t>* Positions(myhtml_tag_id_t tag, myhtml_namespace_t ns);
    const std::vector<uint32_t>* Positions(myhtml_tag_id_t tag, myhtml_namespace_t ns) const;
    void Push(const myhtml_tree_t* tree, myhtml_tree_node_t* node);
    void PopTo(size_t length);
    // The highest position of an element that ends the scope, or none.
    std::optional<size_t> TopBoundary(myhtml_tag_categories scope) const;

    std::vector<myhtml_tree_node_t*> stack_;
    std::vector<std::vector<uint32_t>> builtIn_;                 // by tag id and namespace, for the known tags
    std::unordered_map<uint64_t, std::vector<uint32_t>> custom_; // by tag id and namespace, for the others
    std::vector<uint32_t> boundaries_[Scopes];
    std::vector<uint8_t> boundaryOf_; // by position: which scopes the element there ends, one bit each
    bool startAgain_ = false;
};

} // namespace tarvello::engine
