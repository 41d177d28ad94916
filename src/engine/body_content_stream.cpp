// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/body_content_stream.h"

#include "engine/html_serializer.h"
#include "engine/myhtml_access.h"
#include "engine/parse_pieces.h"
#include "engine/reparse_check.h"
#include "engine/tag_names.h"
#include "engine/tree_builder_session.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvello::engine {
namespace {

using Clock = std::chrono::steady_clock;
using pieces::Check;

// Input a parser takes in before it tries to hand over what is final: a tree costs about thirty times its
// input, so this bounds the tree of a stream to a few megabytes.
constexpr size_t DefaultSegmentSize = 256 * 1024;
constexpr size_t MostOpenElements = 512;
// How many tags a hand-over that is due is tried at before the parser goes on in large pieces until the
// segment has doubled.
constexpr int DueAttempts = 64;

bool IsHtml(const myhtml_tree_node_t* node, myhtml_tag_id_t tag)
{
    return node->tag_id == tag && node->ns == MyHTML_NAMESPACE_HTML;
}

// Elements that may not stay open across a hand-over: those that make the parser remember more than the
// open elements (tables, templates, select), or treat the next line break or characters specially.
bool KeepsParserState(const myhtml_tree_node_t* node)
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
    case MyHTML_TAG_TD:
    case MyHTML_TAG_TH:
    case MyHTML_TAG_CAPTION:
    case MyHTML_TAG_COLGROUP:
    case MyHTML_TAG_TEMPLATE:
    case MyHTML_TAG_SELECT:
    case MyHTML_TAG_PRE:
    case MyHTML_TAG_LISTING:
    case MyHTML_TAG_TEXTAREA:
    case MyHTML_TAG_FRAMESET:
    case MyHTML_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

bool IsSpecial(myhtml_tree_t* tree, const myhtml_tree_node_t* node)
{
    const myhtml_tag_context_t* context = myhtml_tag_get_by_id(tree->tags, node->tag_id);
    return context == nullptr || (context->cats[node->ns] & MyHTML_TAG_CATEGORIES_SPECIAL) != 0;
}

bool SameElement(const myhtml_tree_node_t* a, const myhtml_tree_node_t* b)
{
    if (a->ns != b->ns) {
        return false;
    }
    if (a->tag_id < MyHTML_TAG_LAST_ENTRY || b->tag_id < MyHTML_TAG_LAST_ENTRY) {
        return a->tag_id == b->tag_id;
    }
    size_t aLength = 0;
    size_t bLength = 0;
    const char* aName = myhtml_tag_name_by_id(a->tree, a->tag_id, &aLength);
    const char* bName = myhtml_tag_name_by_id(b->tree, b->tag_id, &bLength);
    return aName != nullptr && bName != nullptr && std::string_view(aName, aLength) == std::string_view(bName, bLength);
}

// The start tag that makes a fresh parser open the element again, with every attribute its token had, in
// order (duplicates too, since clones of formatting elements are made from the token).
void AppendReopeningTag(std::string& out, myhtml_tree_node_t* node)
{
    out += '<';
    AppendLocalName(out, node);
    for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(node); attr != nullptr;
         attr = myhtml_attribute_next(attr)) {
        size_t keyLength = 0;
        size_t valueLength = 0;
        const char* key = myhtml_attribute_key(attr, &keyLength);
        const char* value = myhtml_attribute_value(attr, &valueLength);
        if (key == nullptr || keyLength == 0) {
            continue;
        }
        const std::string_view name(key, keyLength);
        out += ' ';
        switch (myhtml_attribute_namespace(attr)) {
        case MyHTML_NAMESPACE_XLINK:
            out += "xlink:";
            break;
        case MyHTML_NAMESPACE_XML:
            out += "xml:";
            break;
        case MyHTML_NAMESPACE_XMLNS:
            if (name != "xmlns") {
                out += "xmlns:";
            }
            break;
        default:
            break;
        }
        out += name;
        out += "=\"";
        AppendEscaped(out, value == nullptr ? std::string_view() : std::string_view(value, valueLength), true);
        out += '"';
    }
    out += '>';
}

// Where a parser stands, as far as what follows can depend on it: the open elements and, for each entry of
// the list of active formatting elements and for the form element pointer, the position on the stack it
// refers to (-1 for a marker or nothing). Only made for parsers that remember nothing else.
struct ParserPoint {
    std::vector<myhtml_tree_node_t*> open; // the stack of open elements
    std::vector<long> formatting;
    long form = -1;
};

} // namespace

// One parser over a stretch of the input, fed in pieces that it keeps while the tree may refer to them.
class Segment {
public:
    Segment(myhtml_t* parser, bool fragment, const BodyContext& context)
        : tree(pieces::NewTree(parser))
        , fragment_(fragment)
    {
        if (fragment) {
            const myhtml_tag_context_t* element =
                myhtml_tag_get_by_name(tree->tags, context.localName.c_str(), context.localName.size());
            const myhtml_tag_id_t tag = element == nullptr ? static_cast<myhtml_tag_id_t>(MyHTML_TAG_DIV) : element->id;
            Check(myhtml_parse_chunk_fragment(tree, "", 0, tag, MyHTML_NAMESPACE_HTML));
            tree->compat_mode = pieces::ToCompat(context.mode);
        }
    }
    ~Segment()
    {
        index_.Clear(); // it marks the tree's elements
        myhtml_tree_destroy(tree);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    void Feed(std::string text)
    {
        if (!noscript_ && pieces::FindNoCase(text, "<noscript") < text.size()) {
            noscript_ = true;
        }
        inputs_.emplace_back(fed, std::move(text));
        const std::string& piece = inputs_.back().second;
        fed += piece.size();
        const TreeBuilderSession session(tree, index_);
        Check(myhtml_parse_chunk(tree, piece.data(), piece.size()));
        pieces::ForgetFinishedInput(tree);
    }

    // The element whose children are the content: the body (or frameset) of a document, the root of a
    // fragment. Null when a document has none.
    myhtml_tree_node_t* Scope() const
    {
        HtmlNode root;
        for (HtmlNode node = HtmlNode(tree->document).FirstChild(); node && !root; node = node.NextSibling()) {
            if (node.Kind() == HtmlNodeKind::Element) {
                root = node;
            }
        }
        if (fragment_ || !root) {
            return root.Raw();
        }
        if (!root.IsHtml("html")) {
            return nullptr;
        }
        for (HtmlNode node = root.FirstChild(); node; node = node.NextSibling()) {
            if (node.IsHtml("body") || node.IsHtml("frameset")) {
                return node.Raw();
            }
        }
        return nullptr;
    }

    // Writes the content so far: without the start tags an earlier segment wrote and the end tags of the
    // elements given as still open.
    void Serialize(std::string& out, const std::vector<myhtml_tree_node_t*>& stillOpen)
    {
        if (noscript_) {
            pieces::RestoreNoscriptText(
                tree, [this](size_t begin, size_t length, std::string& raw) { return RawText(begin, length, raw); });
            noscript_ = false;
        }
        SerializedEdges edges;
        for (myhtml_tree_node_t* node : written) {
            edges.startsWritten.emplace_back(node);
        }
        for (myhtml_tree_node_t* node : stillOpen) {
            edges.endsLater.emplace_back(node);
        }
        SerializeChildren(HtmlNode(Scope()), out, edges);
    }

    // Where the parser stands, when that is a point a fresh parser can take over from: between tags, in
    // the body, remembering only open elements that may stay open. Base is the number of elements of the
    // stack that are not content (html and body, or a fragment's root).
    std::optional<ParserPoint> Point(size_t base) const
    {
        const myhtml_token_node_t* token = tree->current_token_node;
        if (tree->state != MyHTML_TOKENIZER_STATE_DATA || token == nullptr || token->tag_id != MyHTML_TAG__UNDEF ||
            tree->insert_mode != MyHTML_INSERTION_MODE_IN_BODY || tree->template_insertion->length != 0 ||
            tree->foster_parenting || (tree->flags & MyHTML_TREE_FLAGS_PARSE_FLAG) != 0 ||
            (!fragment_ && (tree->flags & MyHTML_TREE_FLAGS_FRAMESET_OK) != 0)) {
            return std::nullopt;
        }
        // Deep nesting is rare and makes every check long: such documents are held as one tree.
        if (tree->open_elements->length > MostOpenElements) {
            return std::nullopt;
        }
        ParserPoint point;
        point.open.assign(tree->open_elements->list, tree->open_elements->list + tree->open_elements->length);
        if (point.open.size() < base ||
            (!fragment_ && (!IsHtml(point.open[0], MyHTML_TAG_HTML) || !IsHtml(point.open[1], MyHTML_TAG_BODY) ||
                            point.open[1] != Scope()))) {
            return std::nullopt;
        }
        for (size_t k = base; k < point.open.size(); ++k) {
            if (KeepsParserState(point.open[k]) || point.open[k]->parent != point.open[k - 1]) {
                return std::nullopt;
            }
        }
        auto position = [&](const myhtml_tree_node_t* node) -> long {
            for (size_t k = base; k < point.open.size(); ++k) {
                if (point.open[k] == node) {
                    return static_cast<long>(k);
                }
            }
            return -2;
        };
        for (size_t k = 0; k < tree->active_formatting->length; ++k) {
            const myhtml_tree_node_t* entry = tree->active_formatting->list[k];
            const long at = entry == tree->myhtml->marker ? -1 : position(entry);
            if (at == -2) {
                return std::nullopt; // a formatting element that is no longer open would be copied later
            }
            // The adoption agency moves the special element below a formatting element, with its children,
            // some of which would have been written already.
            for (size_t below = static_cast<size_t>(std::max(at, 0L)) + 1; at >= 0 && below < point.open.size();
                 ++below) {
                if (IsSpecial(tree, point.open[below])) {
                    return std::nullopt;
                }
            }
            point.formatting.push_back(at);
        }
        if (tree->node_form != nullptr && (point.form = position(tree->node_form)) == -2) {
            return std::nullopt;
        }
        return point;
    }

    // The parser's input position where the text not yet taken as a token starts.
    size_t PendingTextStart() const { return tree->current_token_node->raw_begin; }

    myhtml_tree_t* tree;
    size_t fed = 0;        // bytes fed, the prefix included
    size_t prefixSize = 0; // the start tags that reopened the elements left open by the segment before
    size_t inputStart = 0; // the stream's input position of the first byte after the prefix
    std::vector<myhtml_tree_node_t*> written; // the reopened elements, whose start tags were written

    // The index of the tree's open elements that every piece's tree-builder session takes up.
    OpenElementsIndex& Index() { return index_; }

private:
    bool RawText(size_t begin, size_t length, std::string& raw) const
    {
        raw.clear();
        for (const auto& [at, text] : inputs_) {
            if (at + text.size() <= begin || at >= begin + length) {
                continue;
            }
            const size_t from = std::max(at, begin);
            const size_t to = std::min(at + text.size(), begin + length);
            raw.append(text, from - at, to - from);
        }
        return raw.size() == length;
    }

    std::deque<std::pair<size_t, std::string>> inputs_; // where each piece starts, and the piece
    bool fragment_;
    bool noscript_ = false;
    OpenElementsIndex index_;
};

class BodyContentStream::Impl {
public:
    Impl(CheckedWrite write, const ParseLimits& limits, bool fragment, BodyContext context,
         std::optional<BodyContext> checkFor = std::nullopt)
        : write_(std::move(write))
        , checkFor_(std::move(checkFor))
        , limits_(limits)
        , fragment_(fragment)
        , context_(std::move(context))
        , parser_(pieces::NewParser())
        , sizer_(limits.pieceSize, (limits.segmentSize != 0 ? limits.segmentSize : DefaultSegmentSize) / 4)
        , segmentSize_(limits.segmentSize != 0 ? limits.segmentSize : DefaultSegmentSize)
    {
        try {
            segment_ = std::make_unique<Segment>(parser_, fragment_, context_);
        } catch (...) {
            myhtml_destroy(parser_);
            throw;
        }
        if (!fragment_) {
            pieces::WatchDoctype(segment_->tree, watch_);
        }
        nextCut_ = segmentSize_;
    }
    ~Impl()
    {
        segment_.reset();
        myhtml_destroy(parser_);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Add(std::string html)
    {
        nuls_.Collapse(html);
        if (pending_.empty()) {
            pending_ = std::move(html);
        } else {
            pending_ += html;
        }
        Pump(false);
    }

    void Finish()
    {
        Pump(true);
        limits_.Check();
        Segment& segment = *segment_;
        const TreeBuilderSession session(segment.tree, segment.Index());
        if (fed_ == 0 && !fragment_) {
            Check(myhtml_parse_chunk(segment.tree, "", 0)); // the parser ends only what it has begun
        }
        pieces::DropUnfinishedTag(segment.tree);
        Check(myhtml_parse_chunk_end(segment.tree));
        if (segment.Scope() == nullptr) {
            throw std::runtime_error("The document has no body.");
        }
        std::string out;
        segment.Serialize(out, {});
        Write(segment, out);
    }

    int restarts = 0;

private:
    // Feeds what can be fed: pieces that end where the parser is plainly between tags (the library
    // mishandles several constructs that a piece boundary cuts), everything once the input is final.
    void Pump(bool final)
    {
        for (;;) {
            const size_t available = base_ + pending_.size();
            if (fed_ >= available) {
                return;
            }
            limits_.Check();
            FindPlaintext();
            const std::string_view text = std::string_view(pending_).substr(fed_ - base_);
            size_t length = std::string_view::npos;
            if (plaintextAt_ == std::string_view::npos || fed_ < plaintextAt_) {
                // Nothing after "<plaintext" is ever cut: all of it is fed at the end, as one piece.
                const std::string_view splittable = text.substr(0, std::min(text.size(), plaintextAt_ - fed_));
                const bool whole = final && plaintextAt_ == std::string_view::npos;
                // Once a hand-over is due, the pieces end at every tag, so that a point for it is found soon.
                const bool due = fed_ - segment_->inputStart >= nextCut_;
                const size_t size = due ? 1 : sizer_.Size();
                length = pieces::PieceEnd(splittable, 0, pieces::TagLimitedSize(splittable, 0, size), whole);
            }
            if (length == std::string_view::npos) {
                if (!final) {
                    return;
                }
                length = text.size();
            }
            const auto started = Clock::now();
            segment_->Feed(std::string(text.substr(0, length)));
            sizer_.Took(Clock::now() - started);
            lastPieceStart_ = fed_;
            fed_ += length;
            if (fed_ - segment_->inputStart >= nextCut_) {
                TryCut();
            }
            Compact();
        }
    }

    void FindPlaintext()
    {
        if (plaintextAt_ != std::string_view::npos) {
            return;
        }
        // From a little before where the last search ended, for a tag that came in two parts.
        const size_t start = std::max(base_, scanned_ > 16 ? scanned_ - 16 : 0);
        const std::string_view text = std::string_view(pending_).substr(start - base_);
        const size_t at = pieces::FindNoCase(text, "<plaintext");
        if (at < text.size()) {
            plaintextAt_ = start + at;
        }
        scanned_ = base_ + pending_.size();
    }

    // Hands over to a fresh parser, when the one at work stands where a fresh one can take over.
    void TryCut()
    {
        const size_t base = fragment_ ? 1 : 2;
        Segment& old = *segment_;
        const std::optional<ParserPoint> point = old.Point(base);
        // A hand-over must move on: the fresh parser starts after the old one's first input.
        if (!point || old.PendingTextStart() <= old.prefixSize) {
            if (++failedAttempts_ >= DueAttempts) {
                failedAttempts_ = 0;
                nextCut_ = 2 * (fed_ - old.inputStart); // no point in sight: try again when it has doubled
            }
            return;
        }
        auto fresh = std::make_unique<Segment>(parser_, fragment_, context_);
        if (!fragment_) {
            fresh->Feed("<html><head></head><body>");
            fresh->tree->compat_mode = old.tree->compat_mode;
        }
        std::string reopening;
        for (size_t k = base; k < point->open.size(); ++k) {
            AppendReopeningTag(reopening, point->open[k]);
        }
        if (!reopening.empty()) {
            fresh->Feed(std::move(reopening));
        }
        fresh->prefixSize = fresh->fed;
        const std::optional<ParserPoint> freshPoint = fresh->Point(base);
        if (!freshPoint || !SamePoint(*point, *freshPoint, base)) {
            nextCut_ = fed_ - old.inputStart + segmentSize_; // an unusual document: try much later
            return;
        }
        std::string out;
        const std::vector<myhtml_tree_node_t*> stillOpen(point->open.begin() + static_cast<std::ptrdiff_t>(base),
                                                         point->open.end());
        old.Serialize(out, stillOpen);
        const bool alike = ReparseAlike(old, out);
        fresh->written.assign(freshPoint->open.begin() + static_cast<std::ptrdiff_t>(base), freshPoint->open.end());
        // The text after the last tag the old parser took is fed again to the fresh one.
        fresh->inputStart = old.inputStart + (old.PendingTextStart() - old.prefixSize);
        fed_ = fresh->inputStart;
        segment_ = std::move(fresh);
        nextCut_ = segmentSize_;
        failedAttempts_ = 0;
        ++restarts;
        write_(out, alike);
    }

    // Whether a part written from the segment's tree reparses alike, when parts are checked.
    bool ReparseAlike(const Segment& segment, std::string_view out)
    {
        const bool first = !wroteAny_;
        wroteAny_ = true;
        return checkFor_ && TextReparsesAlike(out, first) && ReparsesAlike(HtmlNode(segment.Scope()), *checkFor_);
    }

    void Write(const Segment& segment, std::string_view out) { write_(out, ReparseAlike(segment, out)); }

    static bool SamePoint(const ParserPoint& a, const ParserPoint& b, size_t base)
    {
        if (a.open.size() != b.open.size() || a.formatting != b.formatting || a.form != b.form) {
            return false;
        }
        for (size_t k = base; k < a.open.size(); ++k) {
            if (!SameElement(a.open[k], b.open[k])) {
                return false;
            }
        }
        return true;
    }

    // Drops input that no parser will need again: everything before the last piece fed (a hand-over
    // feeds again at most the text at its end).
    void Compact()
    {
        const size_t keepFrom = std::min(lastPieceStart_, fed_);
        const size_t drop = keepFrom - base_;
        if (drop > (1u << 20) && drop > pending_.size() / 2) {
            pending_.erase(0, drop);
            base_ += drop;
        }
    }

    CheckedWrite write_;
    std::optional<BodyContext> checkFor_;
    bool wroteAny_ = false;
    ParseLimits limits_;
    bool fragment_;
    BodyContext context_;
    myhtml_t* parser_;
    std::unique_ptr<Segment> segment_;
    pieces::DoctypeWatch watch_;
    pieces::NulRunCollapser nuls_;
    pieces::PieceSizer sizer_;
    size_t segmentSize_;
    size_t nextCut_ = 0;     // input of the segment after which the next hand-over is tried
    int failedAttempts_ = 0; // of the hand-over that is due
    std::string pending_;    // the input from position base_ on
    size_t base_ = 0;
    size_t fed_ = 0;            // the input position up to which the parser at work was fed
    size_t lastPieceStart_ = 0; // where the last piece fed starts
    size_t plaintextAt_ = std::string_view::npos;
    size_t scanned_ = 0; // the input position up to which "<plaintext" was looked for
};

BodyContentStream::BodyContentStream(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{}
BodyContentStream::BodyContentStream(BodyContentStream&&) noexcept = default;
BodyContentStream& BodyContentStream::operator=(BodyContentStream&&) noexcept = default;
BodyContentStream::~BodyContentStream() = default;

namespace {

BodyContentStream::CheckedWrite Unchecked(BodyContentStream::Write write)
{
    return [write = std::move(write)](std::string_view part, bool) { write(part); };
}

} // namespace

BodyContentStream BodyContentStream::ForDocument(Write write, const ParseLimits& limits)
{
    return BodyContentStream(std::make_unique<Impl>(Unchecked(std::move(write)), limits, false, BodyContext{}));
}

BodyContentStream BodyContentStream::ForDocumentCheckedFor(const BodyContext& target, CheckedWrite write,
                                                           const ParseLimits& limits)
{
    return BodyContentStream(std::make_unique<Impl>(std::move(write), limits, false, BodyContext{}, target));
}

BodyContentStream BodyContentStream::ForBodyFragment(const BodyContext& context, Write write, const ParseLimits& limits)
{
    return BodyContentStream(std::make_unique<Impl>(Unchecked(std::move(write)), limits, true, context));
}

void BodyContentStream::Add(std::string html)
{
    impl_->Add(std::move(html));
}

void BodyContentStream::Finish()
{
    impl_->Finish();
}

int BodyContentStream::Restarts() const
{
    return impl_->restarts;
}

} // namespace tarvello::engine
