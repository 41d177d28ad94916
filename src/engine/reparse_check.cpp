// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/reparse_check.h"

#include "core/ascii.h"
#include "engine/myhtml_access.h"
#include "engine/tag_names.h"

#include <cstring>
#include <vector>

namespace tarvello::engine {
namespace {

// Deeper than this, the tree builder's depth limit may place an element differently in the second parse,
// which starts at another depth.
constexpr size_t DeepestChecked = 480;

using Node = myhtml_tree_node_t;

bool IsText(const Node* node)
{
    return node->tag_id == MyHTML_TAG__TEXT;
}

bool IsComment(const Node* node)
{
    return node->tag_id == MyHTML_TAG__COMMENT;
}

// Accepts null, so callers can pass a parent that may be missing. A foreign element with the same
// tag number does not count.
bool IsHtml(const Node* node, myhtml_tag_id_t tag)
{
    return node != nullptr && node->tag_id == tag && node->ns == MyHTML_NAMESPACE_HTML;
}

bool IsHeading(const Node* node)
{
    if (node == nullptr || node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (node->tag_id) {
    case MyHTML_TAG_H1:
    case MyHTML_TAG_H2:
    case MyHTML_TAG_H3:
    case MyHTML_TAG_H4:
    case MyHTML_TAG_H5:
    case MyHTML_TAG_H6:
        return true;
    default:
        return false;
    }
}

// The categories of the tag in the node's own namespace. A tag the library has no context for
// counts as special and as a button-scope boundary, so Push carries no list, definition or
// paragraph scope through it.
unsigned Categories(const Node* node)
{
    const myhtml_tag_context_t* context = myhtml_tag_get_by_id(node->tree->tags, node->tag_id);
    return context == nullptr ? MyHTML_TAG_CATEGORIES_SPECIAL | MyHTML_TAG_CATEGORIES_SCOPE_BUTTON
                              : static_cast<unsigned>(context->cats[node->ns]);
}

// The <search> element, which the library does not know (it gets a tag number of its own in each tree).
bool IsSearch(const Node* node)
{
    // Numbers below MyHTML_TAG_LAST_ENTRY are the library's own tags, so only a number given out
    // within this tree is compared by name.
    if (node->tag_id < MyHTML_TAG_LAST_ENTRY || node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    const myhtml_tag_context_t* context = myhtml_tag_get_by_id(node->tree->tags, node->tag_id);
    return context != nullptr && std::string_view(context->name, context->name_length) == "search";
}

// Start tags that close a paragraph open in button scope.
bool ClosesParagraph(const Node* node, bool tableClosesParagraph)
{
    // When tableClosesParagraph is false (quirks mode, see ReparsesAlike), <table> leaves an open
    // paragraph alone. Any tag not listed falls through to the <search> check.
    switch (node->tag_id) {
    case MyHTML_TAG_ADDRESS:
    case MyHTML_TAG_ARTICLE:
    case MyHTML_TAG_ASIDE:
    case MyHTML_TAG_BLOCKQUOTE:
    case MyHTML_TAG_CENTER:
    case MyHTML_TAG_DETAILS:
    case MyHTML_TAG_DIALOG:
    case MyHTML_TAG_DIR:
    case MyHTML_TAG_DIV:
    case MyHTML_TAG_DL:
    case MyHTML_TAG_FIELDSET:
    case MyHTML_TAG_FIGCAPTION:
    case MyHTML_TAG_FIGURE:
    case MyHTML_TAG_FOOTER:
    case MyHTML_TAG_HEADER:
    case MyHTML_TAG_HGROUP:
    case MyHTML_TAG_MAIN:
    case MyHTML_TAG_MENU:
    case MyHTML_TAG_NAV:
    case MyHTML_TAG_OL:
    case MyHTML_TAG_P:
    case MyHTML_TAG_SECTION:
    case MyHTML_TAG_SUMMARY:
    case MyHTML_TAG_UL:
    case MyHTML_TAG_H1:
    case MyHTML_TAG_H2:
    case MyHTML_TAG_H3:
    case MyHTML_TAG_H4:
    case MyHTML_TAG_H5:
    case MyHTML_TAG_H6:
    case MyHTML_TAG_PRE:
    case MyHTML_TAG_LISTING:
    case MyHTML_TAG_FORM:
    case MyHTML_TAG_LI:
    case MyHTML_TAG_DD:
    case MyHTML_TAG_DT:
    case MyHTML_TAG_XMP:
    case MyHTML_TAG_HR:
        return true;
    case MyHTML_TAG_TABLE:
        return tableClosesParagraph;
    default:
        return IsSearch(node);
    }
}

// Start tags in foreign content that end it (<font> only with some attributes: taken as ending it).
bool BreaksOutOfForeignContent(const Node* node)
{
    return node->tag_id == MyHTML_TAG_FONT || IsForeignContentBreakoutTag(node->tag_id);
}

// Foreign elements whose children are parsed as HTML.
bool IsIntegrationPoint(const Node* node)
{
    if (node->ns == MyHTML_NAMESPACE_SVG) {
        return node->tag_id == MyHTML_TAG_FOREIGNOBJECT || node->tag_id == MyHTML_TAG_DESC ||
               node->tag_id == MyHTML_TAG_TITLE;
    }
    if (node->ns == MyHTML_NAMESPACE_MATHML) {
        switch (node->tag_id) {
        case MyHTML_TAG_MI:
        case MyHTML_TAG_MO:
        case MyHTML_TAG_MN:
        case MyHTML_TAG_MS:
        case MyHTML_TAG_MTEXT:
        case MyHTML_TAG_ANNOTATION_XML:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// Only the five HTML whitespace characters count, and an empty text counts as whitespace.
bool IsWhitespace(std::string_view text)
{
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') {
            return false;
        }
    }
    return true;
}

std::string_view TextOf(const Node* node)
{
    size_t length = 0;
    // A node without text gives an empty view, which both IsWhitespace and CommentReparsesAlike
    // accept.
    const char* text = myhtml_node_text(const_cast<Node*>(node), &length);
    return text == nullptr ? std::string_view() : std::string_view(text, length);
}

// Whether a child belongs where a table's parse would put it: only table structure sits in table sections
// and rows, and only whitespace text; anything else was placed by the parser in a way markup does not say.
bool FitsTableParent(const Node* parent, const Node* child)
{
    // Non-whitespace text in a table part is moved out in front of the table on parsing. For
    // example, <table>x</table> puts x before the table, so a table that holds x could not come
    // from its own tags.
    if (IsText(child)) {
        return IsWhitespace(TextOf(child));
    }
    // Under a table part, any non-HTML child is refused.
    if (child->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    // Script and style may sit directly in any table part except a colgroup.
    if (child->tag_id == MyHTML_TAG_SCRIPT || child->tag_id == MyHTML_TAG_STYLE) {
        return parent->tag_id != MyHTML_TAG_COLGROUP;
    }
    switch (parent->tag_id) {
    case MyHTML_TAG_TABLE:
        return child->tag_id == MyHTML_TAG_CAPTION || child->tag_id == MyHTML_TAG_COLGROUP ||
               child->tag_id == MyHTML_TAG_TBODY || child->tag_id == MyHTML_TAG_THEAD ||
               child->tag_id == MyHTML_TAG_TFOOT;
    case MyHTML_TAG_TBODY:
    case MyHTML_TAG_THEAD:
    case MyHTML_TAG_TFOOT:
        return child->tag_id == MyHTML_TAG_TR;
    case MyHTML_TAG_TR:
        return child->tag_id == MyHTML_TAG_TD || child->tag_id == MyHTML_TAG_TH;
    case MyHTML_TAG_COLGROUP:
        return child->tag_id == MyHTML_TAG_COL;
    default:
        return true;
    }
}

bool IsTableParent(const Node* node)
{
    if (node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (node->tag_id) {
    case MyHTML_TAG_TABLE:
    case MyHTML_TAG_TBODY:
    case MyHTML_TAG_THEAD:
    case MyHTML_TAG_TFOOT:
    case MyHTML_TAG_TR:
    case MyHTML_TAG_COLGROUP:
        return true;
    default:
        return false;
    }
}

// The parent a table part must have for its tags to rebuild it where it is.
bool TablePartFits(const Node* node, const Node* parent)
{
    // For example, a <tr> directly under <table> would get a <tbody> inserted around it when its
    // tags are parsed again, so it does not fit there.
    switch (node->tag_id) {
    case MyHTML_TAG_CAPTION:
    case MyHTML_TAG_COLGROUP:
    case MyHTML_TAG_TBODY:
    case MyHTML_TAG_THEAD:
    case MyHTML_TAG_TFOOT:
        return IsHtml(parent, MyHTML_TAG_TABLE);
    case MyHTML_TAG_TR:
        return IsHtml(parent, MyHTML_TAG_TBODY) || IsHtml(parent, MyHTML_TAG_THEAD) || IsHtml(parent, MyHTML_TAG_TFOOT);
    case MyHTML_TAG_TD:
    case MyHTML_TAG_TH:
        return IsHtml(parent, MyHTML_TAG_TR);
    case MyHTML_TAG_COL:
        return IsHtml(parent, MyHTML_TAG_COLGROUP);
    default:
        return true;
    }
}

// Elements that an end tag implied by what follows closes.
bool HasOptionalEndTag(const Node* node)
{
    if (node->ns != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (node->tag_id) {
    case MyHTML_TAG_DD:
    case MyHTML_TAG_DT:
    case MyHTML_TAG_LI:
    case MyHTML_TAG_OPTGROUP:
    case MyHTML_TAG_OPTION:
    case MyHTML_TAG_P:
    case MyHTML_TAG_RB:
    case MyHTML_TAG_RP:
    case MyHTML_TAG_RT:
    case MyHTML_TAG_RTC:
        return true;
    default:
        return false;
    }
}

// Whether a script's text lets "</script>" end it: text that opens "<!--" and then "<script" leaves the
// tokenizer where that end tag does not end the script.
bool ScriptEndsItsText(const Node* script)
{
    // Each text child is looked at on its own. After the first "<!--" in it, any "<" followed by
    // "script" in any case, as in "<!--<SCRIPT", refuses the script. The size test makes sure six
    // characters follow the "<".
    for (const Node* child = script->child; child != nullptr; child = child->next) {
        if (!IsText(child)) {
            continue;
        }
        const std::string_view text = TextOf(child);
        const size_t escape = text.find("<!--");
        if (escape == std::string_view::npos) {
            continue;
        }
        for (size_t at = text.find('<', escape + 4); at != std::string_view::npos; at = text.find('<', at + 1)) {
            if (text.size() - at >= 7 && EqualsIgnoringAsciiCase(text.substr(at + 1, 6), "script")) {
                return false;
            }
        }
    }
    return true;
}

// Raw text that the input ends in, without its end tag, has its character references decoded by the
// library; written as it is, they would be decoded again. Such an element is the last node of all.
bool RawTextKeepsReferences(const Node* element)
{
    // Walks up to the body. If the element or any ancestor below the body has a next sibling, the
    // input went on past it, so its end tag was there and its text is kept. Only a last-of-all
    // element with a "&" in its text is refused.
    for (const Node* node = element; node != nullptr && !IsHtml(node, MyHTML_TAG_BODY); node = node->parent) {
        if (node->next != nullptr) {
            return true;
        }
    }
    for (const Node* child = element->child; child != nullptr; child = child->next) {
        if (IsText(child) && TextOf(child).find('&') != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// A comment whose data the tokenizer reads back the same from <!--data-->.
bool CommentReparsesAlike(std::string_view data)
{
    // The tokenizer ends "<!-->" and "<!--->" at once as empty comments, so data ">" or "->" would
    // come back empty.
    return data.find("--") == std::string_view::npos && !data.starts_with('>') && !data.starts_with("->") &&
           !data.ends_with('-');
}

// What the walk knows about the open elements above a node.
struct Above {
    const Node* node = nullptr;
    // A <p> is open with no button-scope boundary between it and this node.
    bool paragraphInButtonScope = false;
    bool listItemInScope = false;   // an <li> that an <li> start tag would close
    bool definitionInScope = false; // a <dd> or <dt> that either start tag would close
};

// Walks a body's subtree in document order, keeping a stack of Above entries that mirrors the open
// elements, and counters of open elements whose start tags act on an earlier one of their kind. It
// fails at the first node that its own tags would not rebuild in the same place. Each object
// serves one Run.
class ReparseCheck {
public:
    explicit ReparseCheck(bool tableClosesParagraph)
        : tableClosesParagraph_(tableClosesParagraph)
    {}

    // The walk goes down into element children and back up through parents, calling Leave for each
    // element it passes on the way up. The scope is pushed first and is never entered or left, so
    // its entry stays at the bottom of the stack.
    bool Run(const Node* scope)
    {
        stack_.push_back(Above{scope});
        const Node* node = scope->child;
        while (node != nullptr) {
            if (!Enter(node)) {
                return false;
            }
            // Text and comment nodes are never descended into and push no entry, so Leave ignores
            // them as well.
            if (node->child != nullptr && !IsText(node) && !IsComment(node)) {
                node = node->child;
                continue;
            }
            Leave(node);
            // Climbs until a node with a next sibling is found or the scope is reached; reaching
            // the scope ends the walk.
            while (node != scope && node->next == nullptr) {
                node = node->parent;
                if (node != scope) {
                    Leave(node);
                }
            }
            node = node == scope ? nullptr : node->next;
        }
        return true;
    }

private:
    bool Enter(const Node* node)
    {
        // The back of the stack is the parent's entry, because each entered element was pushed and
        // each finished one popped.
        const Above& above = stack_.back();
        const Node* parent = above.node;
        if (IsText(node)) {
            return !IsTableParent(parent) || FitsTableParent(parent, node);
        }
        if (IsComment(node)) {
            return CommentReparsesAlike(TextOf(node)); // a comment goes wherever it stands, in tables too
        }
        // The stack holds the scope's entry too. A node with 480 open elements between it and the
        // scope makes the size 481 and is refused.
        if (node->tag_id == MyHTML_TAG__DOCTYPE || node->tag_id == MyHTML_TAG__UNDEF ||
            stack_.size() > DeepestChecked) {
            return false;
        }
        if (IsTableParent(parent) && !FitsTableParent(parent, node)) {
            return false;
        }
        if (node->ns == MyHTML_NAMESPACE_HTML) {
            // An HTML element under a foreign parent that is not an integration point is refused.
            if (parent->ns != MyHTML_NAMESPACE_HTML && !IsIntegrationPoint(parent)) {
                return false;
            }
            if (!HtmlElementFits(node, above)) {
                return false;
            }
        } else {
            if (BreaksOutOfForeignContent(node)) {
                return false;
            }
            // Foreign content must start at <svg> or <math>. A foreign element directly under an
            // HTML element or under the scope, such as a lone SVG <circle>, would come back in the
            // HTML namespace.
            if (parent->ns == MyHTML_NAMESPACE_HTML || stack_.size() == 1) {
                const bool root = (node->ns == MyHTML_NAMESPACE_SVG && node->tag_id == MyHTML_TAG_SVG) ||
                                  (node->ns == MyHTML_NAMESPACE_MATHML && node->tag_id == MyHTML_TAG_MATH);
                if (!root) {
                    return false;
                }
            }
        }
        Push(node, above);
        return true;
    }

    bool HtmlElementFits(const Node* node, const Above& above) const
    {
        const Node* parent = above.node;
        if (!TablePartFits(node, parent)) {
            return false;
        }
        // With a paragraph open in button scope, these start tags close it first. So a <div>
        // inside a <p> cannot come from the same tags.
        if (ClosesParagraph(node, tableClosesParagraph_) && above.paragraphInButtonScope) {
            return false;
        }
        // These are refused outright, wherever they stand.
        switch (node->tag_id) {
        case MyHTML_TAG_TEMPLATE:
        case MyHTML_TAG_PLAINTEXT:
        case MyHTML_TAG_ISINDEX:
        case MyHTML_TAG_MENUITEM:
        case MyHTML_TAG_HTML:
        case MyHTML_TAG_HEAD:
        case MyHTML_TAG_BODY:
        case MyHTML_TAG_FRAMESET:
        case MyHTML_TAG_FRAME:
            return false;
        case MyHTML_TAG_H1:
        case MyHTML_TAG_H2:
        case MyHTML_TAG_H3:
        case MyHTML_TAG_H4:
        case MyHTML_TAG_H5:
        case MyHTML_TAG_H6:
            // A heading start tag closes an open heading, so <h2> inside <h1> cannot be rebuilt.
            return !IsHeading(parent);
        case MyHTML_TAG_LI:
            return !above.listItemInScope;
        case MyHTML_TAG_DD:
        case MyHTML_TAG_DT:
            return !above.definitionInScope;
        // While one of these is open, a start tag of the same name ends or is dropped instead of
        // nesting, so the counters must be zero.
        case MyHTML_TAG_A:
            return links_ == 0;
        case MyHTML_TAG_NOBR:
            return nobrs_ == 0;
        case MyHTML_TAG_BUTTON:
            return buttons_ == 0;
        case MyHTML_TAG_FORM:
            return forms_ == 0;
        case MyHTML_TAG_SELECT:
            return selects_ == 0;
        case MyHTML_TAG_RB:
        case MyHTML_TAG_RP:
        case MyHTML_TAG_RT:
        case MyHTML_TAG_RTC:
            // Their start tags close the elements whose end tags may be left out.
            return rubyParts_ == 0 && !HasOptionalEndTag(parent);
        case MyHTML_TAG_SCRIPT:
            return ScriptEndsItsText(node) && RawTextKeepsReferences(node);
        case MyHTML_TAG_STYLE:
        case MyHTML_TAG_XMP:
        case MyHTML_TAG_IFRAME:
        case MyHTML_TAG_NOEMBED:
        case MyHTML_TAG_NOFRAMES:
        case MyHTML_TAG_NOSCRIPT:
            return RawTextKeepsReferences(node);
        case MyHTML_TAG_PRE:
        case MyHTML_TAG_LISTING:
        // A first text that starts with a line break would lose it, and an empty first text is
        // refused as well.
        case MyHTML_TAG_TEXTAREA: {
            // The parser drops a line break right after the start tag.
            const Node* first = node->child;
            return first == nullptr || !IsText(first) || (!TextOf(first).empty() && TextOf(first)[0] != '\n');
        }
        default:
            break;
        }
        // This applies to any node inside a select, and nothing but the listed kinds passes there.
        if (selects_ > 0) {
            // Inside a select only options, groups and scripts are kept; nothing inside an option.
            if (IsHtml(parent, MyHTML_TAG_SELECT)) {
                return node->tag_id == MyHTML_TAG_OPTION || node->tag_id == MyHTML_TAG_OPTGROUP ||
                       node->tag_id == MyHTML_TAG_SCRIPT;
            }
            if (IsHtml(parent, MyHTML_TAG_OPTGROUP)) {
                return node->tag_id == MyHTML_TAG_OPTION || node->tag_id == MyHTML_TAG_SCRIPT;
            }
            return false;
        }
        // Outside a select, a start tag of option or optgroup closes an open option first, so
        // neither can nest in one.
        if (node->tag_id == MyHTML_TAG_OPTION || node->tag_id == MyHTML_TAG_OPTGROUP) {
            return !IsHtml(parent, MyHTML_TAG_OPTION) && !IsHtml(parent, MyHTML_TAG_OPTGROUP);
        }
        return true;
    }

    void Push(const Node* node, const Above& above)
    {
        Above next{node};
        const bool html = node->ns == MyHTML_NAMESPACE_HTML;
        const unsigned categories = Categories(node);
        // For example, in <p><span> the span's entry keeps the open paragraph, because span is no
        // button-scope boundary. An element in that category clears it.
        next.paragraphInButtonScope =
            (html && node->tag_id == MyHTML_TAG_P) ||
            (above.paragraphInButtonScope && (categories & MyHTML_TAG_CATEGORIES_SCOPE_BUTTON) == 0);
        const bool special = (categories & MyHTML_TAG_CATEGORIES_SPECIAL) != 0;
        // Scope for li, dd and dt passes through elements that are not special, and among special
        // ones only through address, div and p. This matches where the standard's li and dd/dt
        // start-tag steps stop their search.
        const bool passes = !special || (html && (node->tag_id == MyHTML_TAG_ADDRESS ||
                                                  node->tag_id == MyHTML_TAG_DIV || node->tag_id == MyHTML_TAG_P));
        next.listItemInScope = (html && node->tag_id == MyHTML_TAG_LI) || (above.listItemInScope && passes);
        next.definitionInScope = (html && (node->tag_id == MyHTML_TAG_DD || node->tag_id == MyHTML_TAG_DT)) ||
                                 (above.definitionInScope && passes);
        stack_.push_back(next);
        // Push and Leave come in pairs, so the counters always equal the open elements of each
        // kind.
        Count(node, 1);
    }

    void Leave(const Node* node)
    {
        if (IsText(node) || IsComment(node)) {
            return;
        }
        Count(node, -1);
        // Pops only for elements, matching the entries that Push made.
        stack_.pop_back();
    }

    void Count(const Node* node, int step)
    {
        if (node->ns != MyHTML_NAMESPACE_HTML) {
            return;
        }
        switch (node->tag_id) {
        case MyHTML_TAG_A:
            links_ += step;
            break;
        case MyHTML_TAG_NOBR:
            nobrs_ += step;
            break;
        case MyHTML_TAG_BUTTON:
            buttons_ += step;
            break;
        case MyHTML_TAG_FORM:
            forms_ += step;
            break;
        case MyHTML_TAG_SELECT:
            selects_ += step;
            break;
        case MyHTML_TAG_RB:
        case MyHTML_TAG_RP:
        case MyHTML_TAG_RT:
        case MyHTML_TAG_RTC:
            rubyParts_ += step;
            break;
        default:
            break;
        }
    }

    bool tableClosesParagraph_;
    std::vector<Above> stack_;
    int links_ = 0;
    int nobrs_ = 0;
    int buttons_ = 0;
    int forms_ = 0;
    int selects_ = 0;
    int rubyParts_ = 0;
};

} // namespace

bool ReparsesAlike(HtmlNode scope, const BodyContext& target)
{
    const Node* root = scope.Raw();
    // Only a body element is checked, and only against a body target; anything else is refused.
    if (root == nullptr || target.localName != "body" || !IsHtml(root, MyHTML_TAG_BODY)) {
        return false;
    }
    // Quirks mode keeps a table from closing a paragraph, so the check gets false there.
    return ReparseCheck(target.mode != QuirksMode::Quirks).Run(root);
}

bool TextReparsesAlike(std::string_view html, bool atStart)
{
    // A UTF-8 byte-order mark is refused only at the start.
    if (atStart && html.starts_with("\xEF\xBB\xBF")) {
        return false;
    }
    // Any CR or NUL byte is refused anywhere in the text, since the parser's input handling
    // changes them and the text would not come back the same.
    return std::memchr(html.data(), '\r', html.size()) == nullptr &&
           std::memchr(html.data(), '\0', html.size()) == nullptr;
}

} // namespace tarvello::engine
