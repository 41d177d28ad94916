// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/join_option_settings.h"

#include "platform/settings_store.h"

namespace tarvello {
namespace {

constexpr const char* Application = "Veltrane";
// Every option is stored under this application and section; with the item's key they name one
// setting.
constexpr const char* Section = "Tarvello";

} // namespace

bool LoadJoinOption(platform::SettingsStore& settings, const JoinOptionItem& item)
{
    // A missing setting reads as "0", so an option stays off until the user turns it on.
    return settings.GetSetting(Application, Section, item.key, "0") == "1";
}

void SaveJoinOption(platform::SettingsStore& settings, const JoinOptionItem& item, bool on)
{
    settings.SaveSetting(Application, Section, item.key, on ? "1" : "0");
}

} // namespace tarvello
