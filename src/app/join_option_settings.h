// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "join/join_options.h"

namespace tarvello {

namespace platform {
class SettingsStore;
}

// One join option as the "Join" menu shows it and the settings remember it.
struct JoinOptionItem {
    const char* caption; // with its mnemonic
    const char* key;     // in section "Tarvello", "0" or "1" like "ShowAgain"
    bool join::JoinOptions::*flag;
};

inline constexpr JoinOptionItem JoinOptionItems[] = {
    {"&Keep Each File's Look", "KeepLook", &join::JoinOptions::keepLook},
    {"&Embed Pictures and Styles", "Embed", &join::JoinOptions::embed},
    {"Start Each File on a New &Page", "PageBreaks", &join::JoinOptions::pageBreaks},
    {"&Table of Contents", "TableOfContents", &join::JoinOptions::tableOfContents},
};

// Whether the option is on in the settings; anything but "1" is off.
bool LoadJoinOption(platform::SettingsStore& settings, const JoinOptionItem& item);
void SaveJoinOption(platform::SettingsStore& settings, const JoinOptionItem& item, bool on);

} // namespace tarvello
