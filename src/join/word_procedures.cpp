// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/word_procedures.h"

#include "platform/clipboard.h"

#include <memory>
#include <utility>

namespace tarvello::join {
namespace {

using platform::WordApplication;

// One word-processor instance for one procedure: quit at the procedure's end, or, when the procedure fails
// on the way, quit on leaving (its open documents discarded unsaved) so none is left running.
class Instance {
public:
    // The application object is made by the factory and owned here until the instance is
    // destroyed.
    explicit Instance(platform::WordApplicationFactory& factory)
        : application_(factory.Create())
    {}
    // Quit is tried here only when it was never called; an exception from it is swallowed, as one
    // leaving a destructor during the unwinding of another would end the program.
    ~Instance()
    {
        if (!quit_) {
            try {
                application_->Quit();
            } catch (...) {
                // The instance ends with its destruction in any case.
            }
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    WordApplication* operator->() const { return application_.get(); }
    WordApplication& operator*() const { return *application_; }

    void Quit()
    {
        // Marked first, so a Quit that throws is not tried again by the destructor, and its
        // exception reaches the procedure's caller.
        quit_ = true;
        application_->Quit();
    }

private:
    std::unique_ptr<WordApplication> application_;
    bool quit_ = false;
};

} // namespace

WordProcedures::WordProcedures(platform::WordApplicationFactory& factory, std::function<void()> busyPointer)
    : factory_(factory)
    , busyPointer_(std::move(busyPointer))
{}

// An exception at any step leaves the instance to its destructor, which quits it with the document
// unsaved; by then the clipboard has already been emptied.
void WordProcedures::WordCopyFile(const std::string& path)
{
    busyPointer_();
    factory_.SystemClipboard().Clear();
    Instance word(factory_);
    busyPointer_();
    word->SetDisplayAlerts(false);
    platform::WordDocument& document = word->DocumentsOpen(path);
    const std::unique_ptr<platform::WordRange> range = document.Range();
    busyPointer_();
    range->Copy();
    busyPointer_();
    document.Close();
    word.Quit();
    busyPointer_();
}

void WordProcedures::WordStartJoin(const std::string& jobFilePath)
{
    Instance word(factory_);
    word->SetDisplayAlerts(false);
    word->DocumentsAdd();
    // Moves the insertion point to the end of the main story without extending the selection, so
    // the paste lands after all that is there.
    word->SelectionEndKey(platform::WordUnitStory, platform::WordMove);
    busyPointer_();
    WordPaste(*word);
    word->SelectionInsertBreak(platform::WordPageBreak);
    busyPointer_();
    // The job file saved here as HTML is what the append procedures open and save over.
    word->ActiveDocumentSaveAs(jobFilePath, platform::WordFormatHtml);
    word.Quit();
}

void WordProcedures::WordAppendMiddle(const std::string& jobFilePath)
{
    AppendMiddle(jobFilePath, false);
}

void WordProcedures::WordAppendMiddleAndBreak(const std::string& jobFilePath)
{
    AppendMiddle(jobFilePath, true);
}

void WordProcedures::AppendMiddle(const std::string& jobFilePath, bool pageBreak)
{
    Instance word(factory_);
    busyPointer_();
    word->SetDisplayAlerts(false);
    // The document opened becomes the active one that ActiveDocumentSaveAs below writes back to
    // the same path.
    word->DocumentsOpen(jobFilePath);
    word->SelectionEndKey(platform::WordUnitStory, platform::WordMove);
    WordPaste(*word);
    busyPointer_();
    if (pageBreak) {
        word->SelectionInsertBreak(platform::WordPageBreak);
    }
    busyPointer_();
    word->ActiveDocumentSaveAs(jobFilePath, platform::WordFormatHtml);
    word.Quit();
}

void WordProcedures::WordAppendLast(const std::string& jobFilePath)
{
    Instance word(factory_);
    busyPointer_();
    word->SetDisplayAlerts(false);
    word->DocumentsOpen(jobFilePath);
    word->SelectionEndKey(platform::WordUnitStory, platform::WordMove);
    WordPaste(*word);
    busyPointer_();
    word->SelectionInsertBreak(platform::WordPageBreak);
    // No extend argument is passed, so the move keeps its default; the Backspace then deletes the
    // character before the insertion point, the page break just inserted, so none follows the last
    // file.
    word->SelectionEndKey(platform::WordUnitStory, std::nullopt);
    word->SelectionTypeBackspace();
    busyPointer_();
    word->ActiveDocumentSaveAs(jobFilePath, platform::WordFormatHtml);
    word.Quit();
}

void WordProcedures::WordPaste(WordApplication& application)
{
    try {
        busyPointer_();
        application.SelectionPasteAndFormat(platform::WordPasteDefault);
        busyPointer_();
    } catch (...) {
        // The default paste failed: a plain paste instead, without a report.
        busyPointer_();
        application.SelectionPaste();
    }
}

} // namespace tarvello::join
