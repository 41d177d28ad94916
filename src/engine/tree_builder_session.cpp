// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/tree_builder_session.h"

#include "engine/tag_names.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>

// MyHTML exports these handlers of tokens without declaring them in its headers.
extern "C" bool myhtml_insertion_mode_in_foreign_content(myhtml_tree_t* tree, myhtml_token_node_t* token);
extern "C" bool myhtml_insertion_mode_in_select(myhtml_tree_t* tree, myhtml_token_node_t* token);

namespace tarvello::engine {
namespace {

// Below this many open elements, walking the stack costs less than keeping the index up to date.
constexpr size_t DefaultIndexedFromDepth = 64;
std::atomic<size_t> indexedFromDepth = DefaultIndexedFromDepth;

// MyHTML's own definitions of the functions replaced below.
struct LibraryFunctions {
    template <typename Function>
    static Function Find(const char* name)
    {
        return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    }

    decltype(&myhtml_tree_node_insert_by_mode) insertByMode =
        Find<decltype(insertByMode)>("myhtml_tree_node_insert_by_mode");
    decltype(&myhtml_tree_element_in_scope) elementInScope =
        Find<decltype(elementInScope)>("myhtml_tree_element_in_scope");
    decltype(&myhtml_tree_element_in_scope_by_node) nodeInScope =
        Find<decltype(nodeInScope)>("myhtml_tree_element_in_scope_by_node");
    decltype(&myhtml_tree_open_elements_find) find = Find<decltype(find)>("myhtml_tree_open_elements_find");
    decltype(&myhtml_tree_open_elements_find_by_tag_idx) findTag =
        Find<decltype(findTag)>("myhtml_tree_open_elements_find_by_tag_idx");
    decltype(&myhtml_tree_open_elements_find_by_tag_idx_reverse) findTagReverse =
        Find<decltype(findTagReverse)>("myhtml_tree_open_elements_find_by_tag_idx_reverse");
    decltype(&myhtml_tree_open_elements_remove) remove = Find<decltype(remove)>("myhtml_tree_open_elements_remove");
    decltype(&myhtml_tree_list_insert_by_index) insertByIndex =
        Find<decltype(insertByIndex)>("myhtml_tree_list_insert_by_index");
    decltype(&myhtml_tree_node_insert_foreign_element) insertForeignElement =
        Find<decltype(insertForeignElement)>("myhtml_tree_node_insert_foreign_element");
    decltype(&myhtml_insertion_mode_in_foreign_content) inForeignContent =
        Find<decltype(inForeignContent)>("myhtml_insertion_mode_in_foreign_content");
    decltype(&myhtml_insertion_mode_in_body) inBody = Find<decltype(inBody)>("myhtml_insertion_mode_in_body");
    decltype(&myhtml_insertion_mode_in_select) inSelect = Find<decltype(inSelect)>("myhtml_insertion_mode_in_select");
    decltype(&myhtml_tree_adoption_agency_algorithm) adoptionAgency =
        Find<decltype(adoptionAgency)>("myhtml_tree_adoption_agency_algorithm");

    bool Complete() const
    {
        return insertByMode != nullptr && elementInScope != nullptr && nodeInScope != nullptr && find != nullptr &&
               findTag != nullptr && findTagReverse != nullptr && remove != nullptr && insertByIndex != nullptr &&
               insertForeignElement != nullptr && inForeignContent != nullptr && inBody != nullptr &&
               inSelect != nullptr && adoptionAgency != nullptr;
    }
};

const LibraryFunctions& Library()
{
    static const LibraryFunctions functions;
    return functions;
}

// The session of the tree being parsed on this thread.
struct ActiveSession {
    myhtml_tree_t* tree = nullptr;
    OpenElementsIndex* index = nullptr;
    // Inside the adoption agency an element on the stack may have been replaced by its clone in place,
    // which the index learns only when the agency then removes the original from the stack: until then an
    // element the index does not know may still be on the stack.
    bool withinAdoptionAgency = false;
};
thread_local ActiveSession active;

// True while MyHTML inserts an SVG or MathML element (it sets the element's namespace only afterwards).
thread_local bool insertingForeignElement = false;

// The index for this tree, caught up with its stack, or null when the stack is shallow or no session
// covers it.
OpenElementsIndex* IndexFor(const myhtml_tree_t* tree)
{
    if (tree == nullptr || tree != active.tree ||
        tree->open_elements->length < indexedFromDepth.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    active.index->CatchUp(tree);
    return active.index;
}

myhtml_tree_node_t* OpenElementAt(const myhtml_tree_t* tree, size_t position)
{
    return tree->open_elements->list[position];
}

// Where an element is in the stack: a position, checked against the stack itself; none when it is not
// there; or, when only a walk of the stack can tell, no answer.
struct Whereabouts {
    bool known = false;
    std::optional<size_t> position;
};

Whereabouts Locate(const OpenElementsIndex& index, const myhtml_tree_t* tree, const myhtml_tree_node_t* node)
{
    const std::optional<size_t> position = index.PositionOf(node);
    if (position && *position < tree->open_elements->length && OpenElementAt(tree, *position) == node) {
        return {true, position};
    }
    return {!active.withinAdoptionAgency, std::nullopt};
}

// True when the tree builder, about to insert into the current node, foster-parents instead (the current
// node is a table, tbody, tfoot, thead or tr while content is being moved out of a table).
bool FosterParents(const myhtml_tree_t* tree, const myhtml_tree_node_t* current)
{
    if (!tree->foster_parenting || current->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (current->tag_id) {
    case MyHTML_TAG_TABLE:
    case MyHTML_TAG_TBODY:
    case MyHTML_TAG_TFOOT:
    case MyHTML_TAG_THEAD:
    case MyHTML_TAG_TR:
        return true;
    default:
        return false;
    }
}

// False for what a browser inserts without putting it on the stack of open elements: a comment, a void
// HTML element (MyHTML pushes and pops it at once) and a foreign element written self-closing.
bool StaysOpen(const myhtml_tree_node_t* node)
{
    if (node->tag_id == MyHTML_TAG__COMMENT) {
        return false;
    }
    if (insertingForeignElement) {
        return node->token == nullptr || (node->token->type & MyHTML_TOKEN_TYPE_CLOSE_SELF) == 0;
    }
    return !IsVoidElementTag(node->tag_id);
}

// True for a token that ends foreign content where MyHTML does not end it: an HTML start tag such as <div>
// while parsing a fragment (MyHTML follows an old edition of the standard there and keeps it in the SVG
// or MathML element), and the end tags </p> and </br>, which MyHTML treats as any other end tag.
bool LeavesForeignContent(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    if ((token->type & MyHTML_TOKEN_TYPE_CLOSE) != 0) {
        return token->tag_id == MyHTML_TAG_P || token->tag_id == MyHTML_TAG_BR;
    }
    if (tree->fragment == nullptr) {
        return false;
    }
    switch (token->tag_id) {
    case MyHTML_TAG_FONT:
        return myhtml_token_attr_by_name(token, "color", 5) != nullptr ||
               myhtml_token_attr_by_name(token, "face", 4) != nullptr ||
               myhtml_token_attr_by_name(token, "size", 4) != nullptr;
    default:
        return IsForeignContentBreakoutTag(token->tag_id);
    }
}

bool IsStartTag(const myhtml_token_node_t* token, myhtml_tag_id_t tag)
{
    return token->tag_id == tag && (token->type & MyHTML_TOKEN_TYPE_CLOSE) == 0;
}

// True for the <search> element, which MyHTML does not know (it gets a tag number of its own per parser).
bool IsSearch(myhtml_tree_t* tree, myhtml_tag_id_t tag)
{
    if (tag < MyHTML_TAG_LAST_ENTRY) {
        return false;
    }
    const myhtml_tag_context_t* context = myhtml_tag_get_by_id(tree->tags, tag);
    return context != nullptr && context->name_length == 6 && std::memcmp(context->name, "search", 6) == 0;
}

void CloseParagraphInButtonScope(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    if (myhtml_tree_element_in_scope(tree, MyHTML_TAG_P, MyHTML_NAMESPACE_HTML, MyHTML_TAG_CATEGORIES_SCOPE_BUTTON)) {
        myhtml_tree_tags_close_p(tree, token);
    }
}

// The "in body" rules that changed since MyHTML was written, or false to leave the token to MyHTML: <search>
// is a block like <section>; <menuitem> is an ordinary element, which <menu> and <hr> no longer close.
bool HandledInBody(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    if (IsSearch(tree, token->tag_id)) {
        if ((token->type & MyHTML_TOKEN_TYPE_CLOSE) == 0) {
            CloseParagraphInButtonScope(tree, token);
            myhtml_tree_node_insert_html_element(tree, token);
        } else if (myhtml_tree_element_in_scope(tree, token->tag_id, MyHTML_NAMESPACE_HTML,
                                                MyHTML_TAG_CATEGORIES_SCOPE) != nullptr) {
            myhtml_tree_generate_implied_end_tags(tree, 0, MyHTML_NAMESPACE_UNDEF);
            myhtml_tree_open_elements_pop_until(tree, token->tag_id, MyHTML_NAMESPACE_HTML, false);
        }
        return true;
    }
    if (IsStartTag(token, MyHTML_TAG_MENUITEM)) {
        myhtml_tree_active_formatting_reconstruction(tree);
        myhtml_tree_node_insert_html_element(tree, token);
        return true;
    }
    if (IsStartTag(token, MyHTML_TAG_MENU)) {
        CloseParagraphInButtonScope(tree, token);
        myhtml_tree_node_insert_html_element(tree, token);
        return true;
    }
    if (IsStartTag(token, MyHTML_TAG_HR)) {
        CloseParagraphInButtonScope(tree, token);
        myhtml_tree_node_insert_html_element(tree, token);
        myhtml_tree_open_elements_pop(tree);
        tree->flags = static_cast<myhtml_tree_flags>(tree->flags & ~MyHTML_TREE_FLAGS_FRAMESET_OK);
        return true;
    }
    return false;
}

} // namespace

TreeBuilderSession::TreeBuilderSession(myhtml_tree_t* tree)
    : TreeBuilderSession(tree, ownIndex_)
{}

TreeBuilderSession::TreeBuilderSession(myhtml_tree_t* tree, OpenElementsIndex& index)
    : tree_(tree)
    , index_(&index)
{
    CheckHooked();
    active = ActiveSession{tree_, index_, false};
}

TreeBuilderSession::~TreeBuilderSession()
{
    if (active.tree == tree_) {
        active = ActiveSession{};
    }
}

void TreeBuilderSession::IndexFromDepth(size_t depth)
{
    indexedFromDepth = depth;
}

void TreeBuilderSession::CheckHooked()
{
    static const bool hooked = Library().Complete() && ::dlsym(RTLD_DEFAULT, "myhtml_tree_node_insert_by_mode") ==
                                                           reinterpret_cast<void*>(&myhtml_tree_node_insert_by_mode);
    if (!hooked) {
        throw std::runtime_error("The HTML parser's tree builder could not be set up as browsers' (MyHTML must be "
                                 "linked as a shared library).");
    }
}

} // namespace tarvello::engine

using tarvello::engine::active;
using tarvello::engine::FosterParents;
using tarvello::engine::HandledInBody;
using tarvello::engine::IndexFor;
using tarvello::engine::insertingForeignElement;
using tarvello::engine::IsStartTag;
using tarvello::engine::LeavesForeignContent;
using tarvello::engine::Library;
using tarvello::engine::Locate;
using tarvello::engine::OpenElementAt;
using tarvello::engine::OpenElementsIndex;
using tarvello::engine::StaysOpen;
using tarvello::engine::TreeBuilderSession;

extern "C" {

// Every insertion of a node goes through here, and is where the depth limit takes effect. What the
// adoption agency moves is never put into the current node, so it is never affected.
void myhtml_tree_node_insert_by_mode(myhtml_tree_node_t* adjusted_location, myhtml_tree_node_t* node,
                                     enum myhtml_tree_insertion_mode mode)
{
    myhtml_tree_t* tree = node->tree;
    if (tree != nullptr && tree->open_elements->length + 1 > TreeBuilderSession::MostOpenElements &&
        mode == MyHTML_TREE_INSERTION_MODE_DEFAULT && node->tag_id != MyHTML_TAG__TEXT &&
        adjusted_location->parent != nullptr && adjusted_location == myhtml_tree_current_node(tree) &&
        !FosterParents(tree, adjusted_location) &&
        tree->open_elements->length + (StaysOpen(node) ? 1 : 0) > TreeBuilderSession::MostOpenElements) {
        adjusted_location = adjusted_location->parent;
    }
    Library().insertByMode(adjusted_location, node, mode);
}

myhtml_tree_node_t* myhtml_tree_node_insert_foreign_element(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    insertingForeignElement = true;
    myhtml_tree_node_t* node = Library().insertForeignElement(tree, token);
    insertingForeignElement = false;
    return node;
}

// Foreign content ends as the standard now says: the SVG and MathML elements are popped up to an HTML
// element or integration point, and the token is processed as HTML content in the current insertion
// mode (so a fragment parsed in an SVG context does not come back here for ever).
bool myhtml_insertion_mode_in_foreign_content(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    if (!LeavesForeignContent(tree, token)) {
        return Library().inForeignContent(tree, token);
    }
    for (myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
         current != nullptr && current->ns != MyHTML_NAMESPACE_HTML &&
         !myhtml_tree_is_mathml_integration_point(tree, current) &&
         !myhtml_tree_is_html_integration_point(tree, current);
         current = myhtml_tree_current_node(tree)) {
        myhtml_tree_open_elements_pop(tree);
    }
    return tree->myhtml->insertion_func[tree->insert_mode](tree, token);
}

bool myhtml_insertion_mode_in_body(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    return HandledInBody(tree, token) ? false : Library().inBody(tree, token);
}

// An <hr> in a select closes an open option and optgroup and goes into the select, as browsers now have it.
bool myhtml_insertion_mode_in_select(myhtml_tree_t* tree, myhtml_token_node_t* token)
{
    if (!IsStartTag(token, MyHTML_TAG_HR)) {
        return Library().inSelect(tree, token);
    }
    for (myhtml_tree_node_t* current = myhtml_tree_current_node(tree);
         myhtml_is_html_node(current, MyHTML_TAG_OPTION) || myhtml_is_html_node(current, MyHTML_TAG_OPTGROUP);
         current = myhtml_tree_current_node(tree)) {
        myhtml_tree_open_elements_pop(tree);
    }
    myhtml_tree_node_insert_html_element(tree, token);
    myhtml_tree_open_elements_pop(tree);
    return false;
}

myhtml_tree_node_t* myhtml_tree_element_in_scope(myhtml_tree_t* tree, myhtml_tag_id_t tag_idx,
                                                 myhtml_namespace_t mynamespace, enum myhtml_tag_categories category)
{
    if (const OpenElementsIndex* index = IndexFor(tree)) {
        const auto position = index->InScope(tag_idx, mynamespace, category);
        return position ? OpenElementAt(tree, *position) : nullptr;
    }
    return Library().elementInScope(tree, tag_idx, mynamespace, category);
}

bool myhtml_tree_element_in_scope_by_node(myhtml_tree_node_t* node, enum myhtml_tag_categories category)
{
    if (const OpenElementsIndex* index = IndexFor(node->tree)) {
        const auto where = Locate(*index, node->tree, node);
        if (where.known) {
            return where.position && index->InScope(*where.position, category);
        }
    }
    return Library().nodeInScope(node, category);
}

// MyHTML names the element "idx".
bool myhtml_tree_open_elements_find(myhtml_tree_t* tree, myhtml_tree_node_t* idx, size_t* pos)
{
    if (const OpenElementsIndex* index = IndexFor(tree)) {
        const auto where = Locate(*index, tree, idx);
        if (where.known) {
            if (where.position && pos != nullptr) {
                *pos = *where.position;
            }
            return where.position.has_value();
        }
    }
    return Library().find(tree, idx, pos);
}

myhtml_tree_node_t* myhtml_tree_open_elements_find_by_tag_idx(myhtml_tree_t* tree, myhtml_tag_id_t tag_idx,
                                                              myhtml_namespace_t mynamespace, size_t* return_index)
{
    if (const OpenElementsIndex* index = IndexFor(tree)) {
        const auto position = index->Bottommost(tag_idx, mynamespace);
        if (position && return_index != nullptr) {
            *return_index = *position;
        }
        return position ? OpenElementAt(tree, *position) : nullptr;
    }
    return Library().findTag(tree, tag_idx, mynamespace, return_index);
}

myhtml_tree_node_t* myhtml_tree_open_elements_find_by_tag_idx_reverse(myhtml_tree_t* tree, myhtml_tag_id_t tag_idx,
                                                                      myhtml_namespace_t mynamespace,
                                                                      size_t* return_index)
{
    if (const OpenElementsIndex* index = IndexFor(tree)) {
        const auto position = index->Topmost(tag_idx, mynamespace);
        if (position && return_index != nullptr) {
            *return_index = *position;
        }
        return position ? OpenElementAt(tree, *position) : nullptr;
    }
    return Library().findTagReverse(tree, tag_idx, mynamespace, return_index);
}

// The ways the stack changes other than at its top.
void myhtml_tree_open_elements_remove(myhtml_tree_t* tree, myhtml_tree_node_t* node)
{
    Library().remove(tree, node);
    if (tree == active.tree) {
        active.index->ChangedWithin();
    }
}

void myhtml_tree_list_insert_by_index(myhtml_tree_list_t* list, myhtml_tree_node_t* node, size_t index)
{
    Library().insertByIndex(list, node, index);
    if (active.tree != nullptr && list == active.tree->open_elements) {
        active.index->ChangedWithin();
    }
}

bool myhtml_tree_adoption_agency_algorithm(myhtml_tree_t* tree, myhtml_token_node_t* token,
                                           myhtml_tag_id_t subject_tag_idx)
{
    if (tree != active.tree) {
        return Library().adoptionAgency(tree, token, subject_tag_idx);
    }
    active.withinAdoptionAgency = true;
    const bool result = Library().adoptionAgency(tree, token, subject_tag_idx);
    active.withinAdoptionAgency = false;
    return result;
}

} // extern "C"
