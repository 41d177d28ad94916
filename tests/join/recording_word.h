// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/clipboard.h"
#include "platform/word_application.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvello::testing {

// The word-processor interface as a recorder: every call, the busy pointer and the clipboard's emptying go
// into one log. An operation named in `failing` throws instead; `unavailable` makes Create throw.
class RecordingWordFactory final : public platform::WordApplicationFactory, public platform::Clipboard {
public:
    // One ordered record shared by the factory, the application, the document and the range, so
    // tests can check the order of calls across all of them.
    std::vector<std::string> log;
    // Matched against the full string passed to Call, arguments included. "PasteAndFormat(2)"
    // therefore fails only for that argument.
    std::set<std::string> failing;
    bool unavailable = false;
    // Raised by each RecordingWord constructor and lowered by its destructor. A non-zero value
    // after a job means an instance was still alive.
    int liveInstances = 0;
    // Raised by Documents.Add and Documents.Open, lowered by Close, and set to zero by Quit.
    int openDocuments = 0;
    std::string clipboardHtml;

    // Logs without going through Call, so it can never be made to throw.
    void Busy() { log.emplace_back("busy"); }

    std::unique_ptr<platform::WordApplication> Create() override;
    // Returns the factory itself, so clipboard clears land in the same log as the word-processor
    // calls.
    platform::Clipboard& SystemClipboard() override { return *this; }

    void Clear() override
    {
        log.emplace_back("Clipboard.Clear");
        clipboardHtml.clear();
    }
    // Stores the HTML unlogged and ignores the second argument. Html returns the last stored
    // value.
    void SetHtml(const std::string& html, const std::string&) override { clipboardHtml = html; }
    std::string Html() override { return clipboardHtml; }

    // Logs before throwing, so an operation made to fail still appears in the log.
    void Call(const std::string& name)
    {
        log.push_back(name);
        if (failing.count(name) != 0) {
            throw std::runtime_error(name + " failed.");
        }
    }
};

class RecordingRange final : public platform::WordRange {
public:
    explicit RecordingRange(RecordingWordFactory& factory)
        : factory_(factory)
    {}
    void Copy() override { factory_.Call("Copy"); }

private:
    RecordingWordFactory& factory_;
};

class RecordingDocument final : public platform::WordDocument {
public:
    explicit RecordingDocument(RecordingWordFactory& factory)
        : factory_(factory)
    {}
    // Each call logs "Range" and returns a new range bound to the same factory.
    std::unique_ptr<platform::WordRange> Range() override
    {
        factory_.Call("Range");
        return std::make_unique<RecordingRange>(factory_);
    }
    void Close() override
    {
        factory_.Call("Close");
        --factory_.openDocuments;
    }

private:
    RecordingWordFactory& factory_;
};

class RecordingWord final : public platform::WordApplication {
public:
    // document_ is a single object, so every Documents.Add and Documents.Open returns the same
    // document.
    explicit RecordingWord(RecordingWordFactory& factory)
        : factory_(factory)
        , document_(factory)
    {
        ++factory_.liveInstances;
    }
    // A destruction without a completed Quit is written to the log rather than thrown.
    ~RecordingWord() override
    {
        --factory_.liveInstances;
        if (!quit_) {
            factory_.log.emplace_back("destroyed without Quit");
        }
    }
    void SetDisplayAlerts(bool display) override
    {
        factory_.Call(display ? "DisplayAlerts(true)" : "DisplayAlerts(false)");
    }
    platform::WordDocument& DocumentsAdd() override
    {
        factory_.Call("Documents.Add");
        ++factory_.openDocuments;
        return document_;
    }
    platform::WordDocument& DocumentsOpen(const std::string& path) override
    {
        factory_.Call("Documents.Open(" + path + ")");
        ++factory_.openDocuments;
        return document_;
    }
    void SelectionEndKey(short unit, std::optional<short> extend) override
    {
        // Logs "EndKey(u)" or, when extend is given, "EndKey(u,e)".
        factory_.Call("EndKey(" + std::to_string(unit) + (extend ? "," + std::to_string(*extend) : "") + ")");
    }
    void SelectionPasteAndFormat(short type) override { factory_.Call("PasteAndFormat(" + std::to_string(type) + ")"); }
    void SelectionPaste() override { factory_.Call("Paste"); }
    void SelectionInsertBreak(short type) override { factory_.Call("InsertBreak(" + std::to_string(type) + ")"); }
    void SelectionTypeBackspace() override { factory_.Call("TypeBackspace"); }
    void ActiveDocumentSaveAs(const std::string& fileName, short fileFormat) override
    {
        factory_.Call("SaveAs(" + fileName + "," + std::to_string(fileFormat) + ")");
    }
    // quit_ is set only after Call returns. A failing Quit therefore leaves it false, and the
    // destructor logs the missing Quit.
    void Quit() override
    {
        factory_.Call("Quit");
        quit_ = true;
        factory_.openDocuments = 0; // quitting discards every open document
    }

private:
    RecordingWordFactory& factory_;
    RecordingDocument document_;
    bool quit_ = false;
};

// "Create" is logged before the availability check, so a failed start still appears in the log.
inline std::unique_ptr<platform::WordApplication> RecordingWordFactory::Create()
{
    log.emplace_back("Create");
    if (unavailable) {
        throw std::runtime_error("The word processor cannot be started.");
    }
    return std::make_unique<RecordingWord>(*this);
}

} // namespace tarvello::testing
