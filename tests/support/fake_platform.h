// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/failure_report.h"
#include "platform/platform.h"
#include "platform/window_pointer.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// Scripted stand-ins for every outside component. Each records what it was asked and answers from a queue
// that the test fills; an empty queue gives the "cancel" answer.

struct ShownMessage {
    std::string prompt;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
    std::string title;
};

// Records each call before answering. onShow runs after the record is stored but before an answer
// is taken, so a hook can inspect the message or queue the answer it should get.
class FakeMessageBox : public platform::MessageBox {
public:
    platform::MessageAnswer Show(const std::string& prompt, platform::MessageButtons buttons,
                                 platform::MessageIcon icon, const std::string& title) override
    {
        shown.push_back({prompt, buttons, icon, title});
        if (onShow) {
            onShow(shown.back());
        }
        if (!answers.empty()) {
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With the queue empty, a YesNo question is answered No and every other kind of message is
        // answered Ok, so an unscripted overwrite question never overwrites.
        return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No : platform::MessageAnswer::Ok;
    }
    std::vector<ShownMessage> shown;
    std::deque<platform::MessageAnswer> answers;
    std::function<void(const ShownMessage&)> onShow;
};

class FakeInputBox : public platform::InputBox {
public:
    // An empty answer queue gives an empty string.
    std::string Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer) override
    {
        asked.push_back({prompt, title, defaultAnswer});
        if (answers.empty()) {
            return {};
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    struct Question {
        std::string prompt, title, defaultAnswer;
    };
    std::vector<Question> asked;
    std::deque<std::string> answers;
};

class FakeFileDialog : public platform::FileDialog {
public:
    // Each queued entry is the whole selection for one call; with nothing queued the result is an
    // empty list.
    std::vector<std::string> ShowOpen(const std::string& title, const std::string& filter) override
    {
        opened.push_back({title, filter});
        if (openResults.empty()) {
            return {};
        }
        auto result = openResults.front();
        openResults.pop_front();
        return result;
    }
    // The call is recorded before a result is taken, so `saved` also counts calls that came back
    // empty.
    std::string ShowSave(const std::string& title, const std::string& filter) override
    {
        saved.push_back({title, filter});
        return Next(saveResults);
    }
    struct Call {
        std::string title, filter;
    };
    std::vector<Call> opened, saved;
    std::deque<std::vector<std::string>> openResults;
    std::deque<std::string> saveResults;

private:
    // Shared pop-or-empty step; only ShowSave uses it.
    static std::string Next(std::deque<std::string>& queue)
    {
        if (queue.empty()) {
            return {};
        }
        auto result = queue.front();
        queue.pop_front();
        return result;
    }
};

class FakeFolderChooser : public platform::FolderChooser {
public:
    std::string Browse(const std::string& prompt) override
    {
        prompts.push_back(prompt);
        if (results.empty()) {
            return {};
        }
        auto result = results.front();
        results.pop_front();
        return result;
    }
    std::vector<std::string> prompts;
    std::deque<std::string> results;
};

class FakeShell : public platform::Shell {
public:
    // Both shell calls only record their argument and always report success.
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenFolder(const std::string& folder) override
    {
        folders.push_back(folder);
        return true;
    }
    std::vector<std::string> urls, folders;
};

class FakeEventLoop : public platform::EventLoop {
public:
    void DoEvents() override
    {
        ++doEventsCalls;
        if (onDoEvents) {
            onDoEvents();
        }
    }
    // Either path adds exactly one to doEventsCalls. When onDoEventsAndWait is set it replaces the
    // turn, so onDoEvents is not run; otherwise the wait is a single DoEvents turn and `seconds`
    // is ignored.
    void DoEventsAndWait(double seconds) override
    {
        if (onDoEventsAndWait) {
            ++doEventsCalls;
            onDoEventsAndWait(seconds);
            return;
        }
        DoEvents();
    }
    void EndProgram() override { ++endProgramCalls; }
    int doEventsCalls = 0;
    int endProgramCalls = 0;
    std::function<void()> onDoEvents;
    // What a wait does instead of one turn, when set (a benchmark waits as the program does).
    std::function<void(double)> onDoEventsAndWait;
};

// A clock that moves only when told to, or by a fixed step on every reading.
class FakeClock : public platform::Clock {
public:
    // Returns the time before stepping it. With stepPerReading 0.5, three readings give 1000,
    // 1000.5 and 1001.
    double Seconds() override
    {
        const double now = time;
        time += stepPerReading;
        return now;
    }
    double time = 1000.0;
    double stepPerReading = 0.0;
};

class FakeRandom : public platform::RandomSource {
public:
    // Randomize only counts calls and leaves `state` untouched, so the unscripted sequence is the
    // same in every run.
    void Randomize() override { ++randomizeCalls; }
    // Queued values are used first. After that, the 64-bit state advances by multiplying and
    // adding with unsigned wraparound. The top 53 bits of the state are then scaled so the result
    // lies in [0, 1).
    double Rnd() override
    {
        if (values.empty()) {
            // Without scripted values, a fixed pseudo-random sequence (so repeated draws differ).
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
        }
        const double value = values.front();
        values.pop_front();
        return value;
    }
    int randomizeCalls = 0;
    std::deque<double> values;
    unsigned long long state = 1;
};

class FakeCursor : public platform::CursorPosition {
public:
    int ScreenY() override { return y; }
    int y = 0;
};

class FakeClipboard : public platform::Clipboard {
public:
    // Clear empties both forms, so a later Html() returns an empty string.
    void Clear() override
    {
        html.clear();
        text.clear();
    }
    void SetHtml(const std::string& newHtml, const std::string& newText) override
    {
        html = newHtml;
        text = newText;
    }
    // Only the HTML form can be read through the interface; tests read the plain form from the
    // `text` field.
    std::string Html() override { return html; }
    std::string html, text;
};

class FakeEnvironment : public platform::Environment {
public:
    std::string ProgramFolder() override { return programFolder; }
    // Returns nullopt for a name never set, which keeps an unset variable apart from one set to an
    // empty string.
    std::optional<std::string> Variable(const std::string& name) override
    {
        auto it = variables.find(name);
        if (it == variables.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::string programFolder = "/nonexistent-program-folder";
    std::map<std::string, std::string> variables;
};

class FakeSettings : public platform::SettingsStore {
public:
    // The three parts are joined with "/" into one map key; a key never saved gives back
    // defaultValue.
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override
    {
        auto it = values.find(application + "/" + section + "/" + key);
        return it == values.end() ? defaultValue : it->second;
    }
    void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                     const std::string& value) override
    {
        values[application + "/" + section + "/" + key] = value;
    }
    // Keys are "application/section/key".
    std::map<std::string, std::string> values;
};

class FakePointer : public platform::WindowPointer {
public:
    platform::MousePointer Pointer() const override { return pointer; }
    // Every call is appended to history, including repeats of the current pointer, so tests can
    // check the order of pointer changes.
    void SetPointer(platform::MousePointer value) override
    {
        pointer = value;
        history.push_back(value);
    }
    platform::MousePointer pointer = platform::MousePointer::Default;
    std::vector<platform::MousePointer> history;
};

class RecordingReporter : public FailureReporter {
public:
    void Report(const FailureReport& report) override { reports.push_back(report); }
    // The step of each report, in the order the reports arrived.
    std::vector<int> Steps() const
    {
        std::vector<int> steps;
        for (const auto& r : reports) {
            steps.push_back(r.step);
        }
        return steps;
    }
    std::vector<FailureReport> reports;
};

// All fakes together, and the Platform that refers to them.
class FakePlatform {
public:
    FakeMessageBox messageBox;
    FakeInputBox inputBox;
    FakeFileDialog fileDialog;
    FakeFolderChooser folderChooser;
    FakeShell shell;
    FakeEventLoop eventLoop;
    FakeClock clock;
    FakeRandom random;
    FakeCursor cursor;
    FakeClipboard clipboard;
    FakeEnvironment environment;
    FakeSettings settings;

    // Members are initialised in declaration order, so every fake above exists before `platform`
    // is built over them.
    platform::Platform platform{messageBox, inputBox, fileDialog, folderChooser, shell,       eventLoop,
                                clock,      random,   cursor,     clipboard,     environment, settings};
};

} // namespace tarvello::testing
