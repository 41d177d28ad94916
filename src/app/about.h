// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello {

namespace platform {
class MessageBox;
}

inline constexpr const char* AboutTitle = "About Tarvello";

// The text of "About Tarvello": version, what the program is, its licence and those of the libraries it uses,
// and its home page.
std::string AboutText();

// "Help > About Tarvello".
void ShowAbout(platform::MessageBox& messageBox);

} // namespace tarvello
