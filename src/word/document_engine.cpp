// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/document_engine.h"

#include "core/shared_procedures.h"
#include "engine/read_whole_file.h"
#include "engine/text_decoding.h"
#include "platform/clipboard.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tarvello::word {
namespace {

// A parse that takes longer than this gives up, so that a pathological file cannot hang a join.
constexpr std::chrono::seconds ParseTimeLimit(60);

// Each call takes its deadline from the current time, so every parse gets the whole limit to
// itself: one started at t must end by t + 60 s.
engine::ParseLimits Limits()
{
    return engine::ParseLimits{std::chrono::steady_clock::now() + ParseTimeLimit, {}};
}

// What the engine keeps of the HTML of a file or of the clipboard, named by what.
DocumentContent Read(std::string html, const std::string& what)
{
    // Only a timeout is reworded, into a message that starts with what; any other exception from
    // the parse passes through unchanged.
    try {
        return DocumentContentFromHtml(std::move(html), Limits());
    } catch (const engine::ParseInterrupted&) {
        throw std::runtime_error(what + " could not be read within " + std::to_string(ParseTimeLimit.count()) +
                                 " seconds.");
    }
}

} // namespace

// One open document: what the engine keeps of it and the selection, a range of pieces [start, end).
class DocumentEngine::Document final : public platform::WordDocument {
public:
    Document(DocumentEngine& engine, DocumentContent content)
        : engine_(engine)
        , content_(std::move(content))
    {}

    std::unique_ptr<platform::WordRange> Range() override;
    // The engine erases the owning pointer and so destroys this object; nothing may use it, or a
    // Range made from it, after Close.
    void Close() override { engine_.Close(*this); }

    // Copy ignores the selection and always takes the whole content. The plain text comes from
    // parsing the very HTML placed, so both forms agree, and the clipboard is written only after
    // that parse succeeds, so a timeout leaves it untouched.
    void Copy()
    {
        const std::string html = ClipboardHtml(content_);
        std::string text;
        try {
            text = PlainText(engine::HtmlDocument::Parse(html, Limits()));
        } catch (const engine::ParseInterrupted&) {
            throw std::runtime_error("The document's text could not be read within " +
                                     std::to_string(ParseTimeLimit.count()) + " seconds.");
        }
        engine_.clipboard_.SetHtml(html, text);
    }

    DocumentContent& Content() { return content_; }
    // Piece indices with start <= end <= content.size(), kept by the engine's editing methods;
    // with four pieces, start 1 and end 3 select the second and third piece, and start == end is
    // an insertion point.
    size_t start = 0;
    size_t end = 0;

private:
    DocumentEngine& engine_;
    DocumentContent content_;
};

// The whole of one document.
class DocumentEngine::Range final : public platform::WordRange {
public:
    explicit Range(Document& document)
        : document_(document)
    {}
    void Copy() override { document_.Copy(); }

private:
    Document& document_;
};

std::unique_ptr<platform::WordRange> DocumentEngine::Document::Range()
{
    engine_.EnsureRunning();
    return std::make_unique<DocumentEngine::Range>(*this);
}

DocumentEngine::DocumentEngine(platform::Clipboard& clipboard, SavedDocumentCache& cache)
    : clipboard_(clipboard)
    , cache_(cache)
{}

DocumentEngine::~DocumentEngine() = default;

void DocumentEngine::EnsureRunning() const
{
    if (quit_) {
        throw std::runtime_error("The document engine has quit.");
    }
}

// The active document is the last one added or opened that is still open; closing it makes the one
// before it active.
DocumentEngine::Document& DocumentEngine::ActiveDocument()
{
    EnsureRunning();
    if (documents_.empty()) {
        throw std::runtime_error("No document is open.");
    }
    return *documents_.back();
}

void DocumentEngine::Close(Document& document)
{
    EnsureRunning();
    // Documents are matched by address, so closing one that is already closed throws instead of
    // erasing another.
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const std::unique_ptr<Document>& open) { return open.get() == &document; });
    if (found == documents_.end()) {
        throw std::runtime_error("The document is not open.");
    }
    documents_.erase(found);
}

void DocumentEngine::SetDisplayAlerts(bool display)
{
    EnsureRunning();
    displayAlerts_ = display;
}

platform::WordDocument& DocumentEngine::DocumentsAdd()
{
    EnsureRunning();
    documents_.push_back(std::make_unique<Document>(*this, DocumentContent{}));
    return *documents_.back();
}

platform::WordDocument& DocumentEngine::DocumentsOpen(const std::string& path)
{
    EnsureRunning();
    // A cache hit skips the existence check and the parse and empties the cache, so a second open
    // of the same path reads the file. A miss decodes the bytes to UTF-8 and parses them under the
    // time limit.
    std::optional<DocumentContent> content = cache_.Take(path);
    if (!content) {
        if (!FileExists(path)) {
            throw std::runtime_error("The file \"" + path + "\" was not found.");
        }
        content = Read(engine::DecodeToUtf8(engine::ReadFileBytes(path)), "The file \"" + path + "\"");
    }
    documents_.push_back(std::make_unique<Document>(*this, std::move(*content)));
    return *documents_.back();
}

void DocumentEngine::SelectionEndKey(short unit, std::optional<short> extend)
{
    Document& document = ActiveDocument();
    if (unit != platform::WordUnitStory) {
        throw std::invalid_argument("EndKey supports only the unit 6 (the whole story), not " + std::to_string(unit) +
                                    ".");
    }
    document.end = document.Content().content.size();
    // With extend absent or WordMove, start follows end and the selection collapses there;
    // otherwise start stays. With five pieces and start 2, moving gives [5, 5) and extending gives
    // [2, 5).
    if (extend.value_or(platform::WordMove) == platform::WordMove) {
        document.start = document.end;
    }
}

// Needs start <= end <= content.size(). With [a, b, c, d], selection [1, 3) and pieces [x, y], the
// result is [a, x, y, d] with start and end 3; pieces.size() still holds after the move because
// only the elements were moved.
void DocumentEngine::InsertAtSelection(std::vector<std::string> pieces)
{
    Document& document = ActiveDocument();
    auto& content = document.Content().content;
    content.erase(content.begin() + static_cast<std::ptrdiff_t>(document.start),
                  content.begin() + static_cast<std::ptrdiff_t>(document.end));
    content.insert(content.begin() + static_cast<std::ptrdiff_t>(document.start),
                   std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    document.start += pieces.size();
    document.end = document.start;
}

void DocumentEngine::SelectionPasteAndFormat(short type)
{
    // EnsureRunning comes first so that a quit engine reports that rather than the unsupported
    // type.
    if (type != platform::WordPasteDefault) {
        EnsureRunning();
        throw std::invalid_argument("PasteAndFormat supports only the type 0 (the default paste), not " +
                                    std::to_string(type) + ".");
    }
    SelectionPaste();
}

void DocumentEngine::SelectionPaste()
{
    // Fetched before the clipboard is read, so with no open document this throws even when the
    // clipboard is empty.
    DocumentContent& target = ActiveDocument().Content();
    const std::string html = clipboard_.Html();
    if (html.empty()) {
        return; // an empty clipboard pastes nothing
    }
    DocumentContent pasted = Read(html, "The clipboard's content");
    // Body attributes are adopted only by a document with neither content nor attributes, so the
    // first paste into a new document sets them and later pastes keep them.
    if (target.content.empty() && target.bodyAttributes.empty()) {
        target.bodyAttributes = std::move(pasted.bodyAttributes);
    }
    MergeStyleSheets(target, pasted.styleSheets);
    InsertAtSelection(std::move(pasted.content));
}

void DocumentEngine::SelectionInsertBreak(short type)
{
    EnsureRunning();
    if (type != platform::WordPageBreak) {
        throw std::invalid_argument("InsertBreak supports only the type 7 (a page break), not " + std::to_string(type) +
                                    ".");
    }
    MergeStyleSheets(ActiveDocument().Content(), {PageBreakStyleSheet});
    InsertAtSelection({WordPageBreakHtml});
}

void DocumentEngine::SelectionTypeBackspace()
{
    Document& document = ActiveDocument();
    auto& content = document.Content().content;
    // An insertion point deletes the piece before it: at 3, piece 2 goes and both become 2; at 0
    // nothing happens.
    if (document.start == document.end) {
        if (document.start == 0) {
            return;
        }
        --document.start;
    }
    content.erase(content.begin() + static_cast<std::ptrdiff_t>(document.start),
                  content.begin() + static_cast<std::ptrdiff_t>(document.end));
    document.end = document.start;
}

void DocumentEngine::ActiveDocumentSaveAs(const std::string& fileName, short fileFormat)
{
    Document& document = ActiveDocument();
    if (fileFormat != platform::WordFormatHtml) {
        throw std::invalid_argument("SaveAs supports only the format 8 (HTML), not " + std::to_string(fileFormat) +
                                    ".");
    }
    // Emptied before writing so that a failed write leaves no entry, filled afterwards so that the
    // recorded identity is the new file's; Store receives a copy, and the document stays open and
    // active.
    cache_.Clear();
    ReplaceFileContent(fileName, WordHtml(document.Content()));
    cache_.Store(fileName, document.Content());
}

void DocumentEngine::Quit()
{
    EnsureRunning();
    documents_.clear();
    quit_ = true;
}

} // namespace tarvello::word
