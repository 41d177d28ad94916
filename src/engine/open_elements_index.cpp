// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/open_elements_index.h"

#include <algorithm>

namespace tarvello::engine {
namespace {

// The order of these categories fixes both the index into boundaries_ and the bit in boundaryOf_
// for each scope; ScopeIndex looks a category up here.
constexpr myhtml_tag_categories ScopeCategories[] = {
    MyHTML_TAG_CATEGORIES_SCOPE, MyHTML_TAG_CATEGORIES_SCOPE_LIST_ITEM, MyHTML_TAG_CATEGORIES_SCOPE_BUTTON,
    MyHTML_TAG_CATEGORIES_SCOPE_TABLE, MyHTML_TAG_CATEGORIES_SCOPE_SELECT};

// Stores position plus one, so that a null user-data field means "not on the stack": position 0
// becomes 1.
void* PositionData(size_t position)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(position) + 1);
}

} // namespace

OpenElementsIndex::~OpenElementsIndex()
{
    Clear();
}

size_t OpenElementsIndex::ScopeIndex(myhtml_tag_categories scope)
{
    for (size_t k = 0; k < Scopes; ++k) {
        if (ScopeCategories[k] == scope) {
            return k;
        }
    }
    // A category that is not in the table falls back to index 0, the default scope.
    return 0;
}

// The writable lookup creates what it needs. builtIn_ is allocated on first use, and operator[]
// inserts an empty list for an unseen custom tag. The key packs the tag id above the namespace's
// low byte, so tag 300 in namespace 1 gives key 76801.
std::vector<uint32_t>* OpenElementsIndex::Positions(myhtml_tag_id_t tag, myhtml_namespace_t ns)
{
    if (tag < MyHTML_TAG_LAST_ENTRY) {
        if (builtIn_.empty()) {
            builtIn_.resize(MyHTML_TAG_LAST_ENTRY * Namespaces);
        }
        return &builtIn_[tag * Namespaces + static_cast<size_t>(ns)];
    }
    return &custom_[(static_cast<uint64_t>(tag) << 8) | static_cast<uint64_t>(ns)];
}

const std::vector<uint32_t>* OpenElementsIndex::Positions(myhtml_tag_id_t tag, myhtml_namespace_t ns) const
{
    // The read-only lookup never inserts. It returns null for a namespace outside the table, for
    // an unallocated table, or for an unseen custom tag.
    if (static_cast<size_t>(ns) >= Namespaces) {
        return nullptr;
    }
    if (tag < MyHTML_TAG_LAST_ENTRY) {
        return builtIn_.empty() ? nullptr : &builtIn_[tag * Namespaces + static_cast<size_t>(ns)];
    }
    const auto found = custom_.find((static_cast<uint64_t>(tag) << 8) | static_cast<uint64_t>(ns));
    return found == custom_.end() ? nullptr : &found->second;
}

void OpenElementsIndex::Push(const myhtml_tree_t* tree, myhtml_tree_node_t* node)
{
    // Each stack position gets one entry in each per-name list and boundary list it belongs to.
    // Positions are pushed in increasing order, so every list stays sorted ascending.
    const size_t position = stack_.size();
    stack_.push_back(node);
    node->data = PositionData(position);
    if (static_cast<size_t>(node->ns) < Namespaces) {
        Positions(node->tag_id, node->ns)->push_back(static_cast<uint32_t>(position));
    }
    const myhtml_tag_context_t* context = myhtml_tag_get_by_id(tree->tags, node->tag_id);
    const unsigned categories = context == nullptr || static_cast<size_t>(node->ns) >= Namespaces
                                    ? 0u
                                    : static_cast<unsigned>(context->cats[node->ns]);
    uint8_t ends = 0;
    for (size_t k = 0; k < Scopes; ++k) {
        // Select scope is the odd one: every element ends it except those of its category.
        const bool inCategory = (categories & ScopeCategories[k]) != 0;
        // Select scope is inverted: here the category marks the elements that do not end the
        // scope.
        if (ScopeCategories[k] == MyHTML_TAG_CATEGORIES_SCOPE_SELECT ? !inCategory : inCategory) {
            boundaries_[k].push_back(static_cast<uint32_t>(position));
            ends |= static_cast<uint8_t>(1u << k);
        }
    }
    // The bitmask lets PopTo remove exactly the boundary entries that this push added.
    boundaryOf_.push_back(ends);
}

void OpenElementsIndex::PopTo(size_t length)
{
    while (stack_.size() > length) {
        myhtml_tree_node_t* node = stack_.back();
        const size_t position = stack_.size() - 1;
        // The field is cleared only while it still holds this entry's marker, so data that
        // something else has set meanwhile is left alone.
        if (node->data == PositionData(position)) {
            node->data = nullptr;
        }
        if (static_cast<size_t>(node->ns) < Namespaces) {
            // The popped element has the highest position in its per-name list, because lists are
            // ascending, so pop_back removes exactly its entry.
            Positions(node->tag_id, node->ns)->pop_back();
        }
        for (size_t k = 0; k < Scopes; ++k) {
            if ((boundaryOf_.back() & (1u << k)) != 0) {
                boundaries_[k].pop_back();
            }
        }
        boundaryOf_.pop_back();
        stack_.pop_back();
    }
}

void OpenElementsIndex::Clear()
{
    PopTo(0);
    startAgain_ = false;
}

void OpenElementsIndex::CatchUp(const myhtml_tree_t* tree)
{
    myhtml_tree_node_t* const* list = tree->open_elements->list;
    const size_t length = tree->open_elements->length;
    // After ChangedWithin, same starts at zero and the whole stack is rebuilt from the tree's
    // list.
    size_t same = startAgain_ ? 0 : std::min(stack_.size(), length);
    startAgain_ = false;
    // Below the first entry that is still where it was, nothing has changed: an element that was popped
    // and pushed again (the head element, for a <meta> after </head>) comes back onto the same stack.
    while (same > 0 && stack_[same - 1] != list[same - 1]) {
        --same;
    }
    // Everything above the shared prefix is dropped, then the tree's entries from there up are
    // pushed, which costs only what changed.
    PopTo(same);
    for (size_t k = same; k < length; ++k) {
        Push(tree, list[k]);
    }
}

std::optional<size_t> OpenElementsIndex::TopBoundary(myhtml_tag_categories scope) const
{
    const std::vector<uint32_t>& positions = boundaries_[ScopeIndex(scope)];
    if (positions.empty()) {
        return std::nullopt;
    }
    return positions.back();
}

std::optional<size_t> OpenElementsIndex::Topmost(myhtml_tag_id_t tag, myhtml_namespace_t ns) const
{
    // With MyHTML_NAMESPACE_UNDEF, the highest position across all namespaces wins; each list's
    // back() is its highest.
    std::optional<size_t> top;
    for (size_t n = 0; n < Namespaces; ++n) {
        if (ns != MyHTML_NAMESPACE_UNDEF && n != static_cast<size_t>(ns)) {
            continue;
        }
        const std::vector<uint32_t>* positions = Positions(tag, static_cast<myhtml_namespace_t>(n));
        if (positions != nullptr && !positions->empty() && (!top || positions->back() > *top)) {
            top = positions->back();
        }
    }
    return top;
}

std::optional<size_t> OpenElementsIndex::Bottommost(myhtml_tag_id_t tag, myhtml_namespace_t ns) const
{
    std::optional<size_t> bottom;
    for (size_t n = 0; n < Namespaces; ++n) {
        if (ns != MyHTML_NAMESPACE_UNDEF && n != static_cast<size_t>(ns)) {
            continue;
        }
        const std::vector<uint32_t>* positions = Positions(tag, static_cast<myhtml_namespace_t>(n));
        // front() is the lowest position in an ascending list, so this gives the element nearest
        // the bottom.
        if (positions != nullptr && !positions->empty() && (!bottom || positions->front() < *bottom)) {
            bottom = positions->front();
        }
    }
    return bottom;
}

std::optional<size_t> OpenElementsIndex::InScope(myhtml_tag_id_t tag, myhtml_namespace_t ns,
                                                 myhtml_tag_categories scope) const
{
    // Walking down from the top, the element is found when it comes no later than the first element that
    // ends the scope (an element that is both counts as found).
    const std::optional<size_t> found = Topmost(tag, ns);
    const std::optional<size_t> boundary = TopBoundary(scope);
    // Suppose p is at 4. A button-scope boundary at 6 lies above it, so there is no answer. A
    // boundary at 4, the p itself, still counts as found.
    if (!found || (boundary && *boundary > *found)) {
        return std::nullopt;
    }
    return found;
}

bool OpenElementsIndex::InScope(size_t position, myhtml_tag_categories scope) const
{
    const std::optional<size_t> boundary = TopBoundary(scope);
    // An empty boundary list means nothing ends the scope, so every position is in it.
    return !boundary || *boundary <= position;
}

std::optional<size_t> OpenElementsIndex::PositionOf(const myhtml_tree_node_t* node) const
{
    const auto data = reinterpret_cast<uintptr_t>(node->data);
    // The decoded position must be on the stack and hold this very node. Otherwise stale or
    // foreign user data would give a wrong answer.
    if (data == 0 || data > stack_.size() || stack_[data - 1] != node) {
        return std::nullopt;
    }
    return static_cast<size_t>(data - 1);
}

} // namespace tarvello::engine
