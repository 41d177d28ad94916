// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::join {

// What "Start Joining" does to the windows: the main window's progress bar, the preview window's two text
// boxes, showing the preview and hiding the main window.
class JoinWindows {
public:
    virtual ~JoinWindows() = default;
    virtual void SetProgress(int percent) = 0;
    virtual void SetText3(std::string text) = 0;
    virtual const std::string& Text3() = 0;
    virtual void SetText2(const std::string& text) = 0;
    virtual void ShowPreviewWindow() = 0;
    // The absolute folder from which the document's relative addresses lead to their files (a join that
    // keeps each file's look writes them for the temporary folder, where the preview shows it); empty when
    // they are the pages' own. Saving rewrites them for where the document is saved.
    virtual void SetDocumentFolder(const std::string& folder) { (void)folder; }
    virtual void HideMainWindow() = 0;
};

} // namespace tarvello::join
