// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/clipboard.h"

#include <string>

namespace tarvello::word {

// A clipboard that lives in this process alone, for joining without a desktop (the command line).
class InProcessClipboard final : public platform::Clipboard {
public:
    void Clear() override
    {
        html_.clear();
        text_.clear();
    }
    void SetHtml(const std::string& html, const std::string& text) override
    {
        html_ = html;
        text_ = text;
    }
    std::string Html() override { return html_; }
    // The plain-text form of what was put on the clipboard.
    const std::string& Text() const { return text_; }

private:
    std::string html_;
    std::string text_;
};

} // namespace tarvello::word
