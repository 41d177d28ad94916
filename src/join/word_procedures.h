// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "join/word_route.h"
#include "platform/word_application.h"

#include <functional>
#include <string>

namespace tarvello::join {

// The Word route's procedures, driving word-processor instances from a factory. Every procedure starts its
// own instance and quits it at its end; one that fails on the way quits its instance all the same, which
// discards any document it opened, and the failure then reaches the caller. The busy pointer is set where
// the join expects it, between the word processor's calls.
class WordProcedures final : public WordRoute {
public:
    // The factory must outlive the procedures. busyPointer sets the main window's busy pointer.
    WordProcedures(platform::WordApplicationFactory& factory, std::function<void()> busyPointer);

    // Copies the whole of a listed file to the clipboard. The clipboard is emptied first, so a copy that
    // fails leaves nothing for the following paste to add.
    void WordCopyFile(const std::string& path) override;
    // Starts the job file with the clipboard's content and a page break.
    void WordStartJoin(const std::string& jobFilePath) override;
    // Appends the clipboard's content to the job file.
    void WordAppendMiddle(const std::string& jobFilePath) override;
    // Appends the clipboard's content to the job file and a page break after it.
    void WordAppendMiddleAndBreak(const std::string& jobFilePath) override;
    // Appends the clipboard's content to the job file; the page break it then types is taken back.
    void WordAppendLast(const std::string& jobFilePath) override;
    // Pastes the clipboard at the insertion point with the default paste behaviour, or, when that fails, with
    // a plain paste; only a failing plain paste reaches the caller.
    void WordPaste(platform::WordApplication& application);

private:
    void AppendMiddle(const std::string& jobFilePath, bool pageBreak);

    platform::WordApplicationFactory& factory_;
    std::function<void()> busyPointer_;
};

} // namespace tarvello::join
