// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/cursor_position.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"
#include "platform/shell.h"

#include <random>

namespace tarvello::qt {

// Implements platform::Shell, whose contract is to open an address or folder with the desktop's
// default program without waiting for it.
class QtShell final : public platform::Shell {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenFolder(const std::string& folder) override;
};

class QtEventLoop final : public platform::EventLoop {
public:
    void DoEvents() override;
    void DoEventsAndWait(double seconds) override;
    void EndProgram() override;
};

class SteadyClock final : public platform::Clock {
public:
    double Seconds() override;
};

// Fulfils platform::RandomSource: Randomize re-seeds from the time of day, and Rnd returns values
// from 0 up to but excluding 1.
class TimeSeededRandom final : public platform::RandomSource {
public:
    void Randomize() override;
    double Rnd() override;

private:
    // Starts from the fixed seed 0, so until Randomize is called the numbers repeat identically on
    // every run.
    std::mt19937 engine_{0};
};

class QtCursorPosition final : public platform::CursorPosition {
public:
    int ScreenY() override;
};

class QtClipboard final : public platform::Clipboard {
public:
    void Clear() override;
    void SetHtml(const std::string& html, const std::string& text) override;
    std::string Html() override;
};

class QtEnvironment final : public platform::Environment {
public:
    std::string ProgramFolder() override;
    std::optional<std::string> Variable(const std::string& name) override;
};

// Per the SettingsStore contract, a read of an absent key yields defaultValue and a save takes
// effect at once, creating the section if needed.
class QtSettingsStore final : public platform::SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                     const std::string& value) override;
};

} // namespace tarvello::qt
