// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

class Clipboard;

// The values that the Word route passes to the word processor.
inline constexpr short WordUnitStory = 6;    // Selection.EndKey: the whole story
inline constexpr short WordMove = 0;         // Selection.EndKey: move the insertion point, do not extend
inline constexpr short WordPasteDefault = 0; // Selection.PasteAndFormat: the default paste behaviour
inline constexpr short WordPageBreak = 7;    // Selection.InsertBreak: a page break
inline constexpr short WordFormatHtml = 8;   // ActiveDocument.SaveAs: HTML

// A range over a whole document; valid while its document is open.
class WordRange {
public:
    virtual ~WordRange() = default;
    // Puts the range's content on the clipboard, replacing what it held.
    virtual void Copy() = 0;
};

// A document open in a word-processor instance. The instance owns it; the reference is valid until Close or
// until the instance quits or is destroyed.
class WordDocument {
public:
    virtual ~WordDocument() = default;
    // A range over the whole document.
    virtual std::unique_ptr<WordRange> Range() = 0;
    // Closes the document without saving it.
    virtual void Close() = 0;
};

// One instance of the word processor, reached as Word.Application is: the operations the Word route uses,
// named as Word names them. Every operation throws std::runtime_error with a plain description when it fails.
// An instance that is destroyed without Quit ends all the same, and its open documents are discarded unsaved.
class WordApplication {
public:
    virtual ~WordApplication() = default;
    // DisplayAlerts: false means no alert or prompt is ever shown.
    virtual void SetDisplayAlerts(bool display) = 0;
    // Documents.Add: a new empty document, active, with the insertion point in it.
    virtual WordDocument& DocumentsAdd() = 0;
    // Documents.Open(path): the file opened as a document, active, with the insertion point at its start.
    virtual WordDocument& DocumentsOpen(const std::string& path) = 0;
    // Selection.EndKey(Unit, Extend) of the active document; an absent extend leaves Word's default (move).
    virtual void SelectionEndKey(short unit, std::optional<short> extend) = 0;
    // Selection.PasteAndFormat(type): the clipboard pasted at the insertion point.
    virtual void SelectionPasteAndFormat(short type) = 0;
    // Selection.Paste: the clipboard pasted at the insertion point.
    virtual void SelectionPaste() = 0;
    // Selection.InsertBreak(Type): a break inserted at the insertion point.
    virtual void SelectionInsertBreak(short type) = 0;
    // Selection.TypeBackspace: deletes what stands just before the insertion point (or the selection).
    virtual void SelectionTypeBackspace() = 0;
    // ActiveDocument.SaveAs(FileName, FileFormat, ...): writes the active document to the path in the format,
    // replacing any file there. The other arguments the route passes change nothing in the saved file.
    virtual void ActiveDocumentSaveAs(const std::string& fileName, short fileFormat) = 0;
    // Quit: the instance ends; open documents are discarded unsaved.
    virtual void Quit() = 0;
};

// Starts word-processor instances, a new one for each caller.
class WordApplicationFactory {
public:
    virtual ~WordApplicationFactory() = default;
    // A new instance; throws std::runtime_error when the word processor cannot be started.
    virtual std::unique_ptr<WordApplication> Create() = 0;
    // The clipboard that the instances copy to and paste from.
    virtual Clipboard& SystemClipboard() = 0;
};

} // namespace tarvello::platform
