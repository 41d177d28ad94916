// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation };
enum class MessageAnswer { Ok = 1, Yes = 6, No = 7 };

// A modal message box. An empty title shows the application's title, "Tarvello".
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual MessageAnswer Show(const std::string& prompt, MessageButtons buttons, MessageIcon icon,
                               const std::string& title = {}) = 0;
};

} // namespace tarvello::platform
