// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/word_application.h"
#include "word/saved_document_cache.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {
class Clipboard;
}

namespace tarvello::word {

// A small word processor of our own behind the word-processor interface: it opens any HTML file with the
// engine's decoding and parser and keeps, of each document, the style sheets of its head, the attributes of
// its body and its body content. Copy puts a whole document on the clipboard as a complete HTML document
// with its plain text; paste inserts the clipboard's content at the insertion point and adds the pasted
// style sheets to the head, each distinct sheet once; a page break is Word's own <br>; saving as HTML
// writes the document as Word's HTML save does, Word marker included. The content is a list of pieces
// (the top-level nodes of the body), and the insertion point stands between two pieces.
class DocumentEngine final : public platform::WordApplication {
public:
    // The clipboard and the cache are shared with the other instances and must outlive this one.
    DocumentEngine(platform::Clipboard& clipboard, SavedDocumentCache& cache);
    ~DocumentEngine() override;
    DocumentEngine(const DocumentEngine&) = delete;
    DocumentEngine& operator=(const DocumentEngine&) = delete;

    void SetDisplayAlerts(bool display) override;
    platform::WordDocument& DocumentsAdd() override;
    platform::WordDocument& DocumentsOpen(const std::string& path) override;
    void SelectionEndKey(short unit, std::optional<short> extend) override;
    void SelectionPasteAndFormat(short type) override;
    void SelectionPaste() override;
    void SelectionInsertBreak(short type) override;
    void SelectionTypeBackspace() override;
    void ActiveDocumentSaveAs(const std::string& fileName, short fileFormat) override;
    void Quit() override;

    // Whether alerts would be shown (true until switched off).
    bool DisplayAlerts() const { return displayAlerts_; }
    int OpenDocumentCount() const { return static_cast<int>(documents_.size()); }

private:
    class Document;
    class Range;

    void EnsureRunning() const;
    Document& ActiveDocument();
    void Close(Document& document);
    void InsertAtSelection(std::vector<std::string> pieces);

    platform::Clipboard& clipboard_;
    SavedDocumentCache& cache_;
    std::vector<std::unique_ptr<Document>> documents_; // the last one is the active document
    bool displayAlerts_ = true;
    bool quit_ = false;
};

} // namespace tarvello::word
