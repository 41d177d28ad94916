// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    // Puts a complete HTML document and its plain-text form on the clipboard (UTF-8).
    virtual void SetHtml(const std::string& html, const std::string& text) = 0;
    // The HTML on the clipboard, or "" when it holds none.
    virtual std::string Html() = 0;
};

} // namespace tarvello::platform
