// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

// A modal one-line text prompt. Returns the entered text, or the empty text when cancelled.
// An empty title shows the application's title.
class InputBox {
public:
    virtual ~InputBox() = default;
    virtual std::string Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer) = 0;
};

} // namespace tarvello::platform
