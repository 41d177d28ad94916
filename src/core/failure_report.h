// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::platform {
class MessageBox;
}

namespace tarvello {

// What a failed numbered step of a handler tells the user.
struct FailureReport {
    std::string description; // the failure's own message
    std::string form;        // "Form1"
    std::string handler;     // "PushButton7_Click"
    int step = 0;            // the numbered step that was running, 0 before the first
    std::string extra;       // appended at the very end of the message
};

// Receives the failures of handler steps that run under the report-and-go-on policy.
class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void Report(const FailureReport& report) = 0;
};

inline constexpr const char* SupportAddress = "support@tarvello.app";
inline constexpr const char* ApplicationErrorTitle = "Application Error";

// "in Quimble11/7/2013.Form1.PushButton7_Click " for form "Form1" and handler "PushButton7_Click".
std::string ErrorLocation(const std::string& form, const std::string& handler);

// The whole text of the "Application Error" box.
std::string ApplicationErrorText(const FailureReport& report);

// Shows the "Application Error" box (exclamation icon, OK button) and returns when the user closes it.
void ShowApplicationError(platform::MessageBox& messageBox, const FailureReport& report);

// The reporter that handlers use in the program: every report is an "Application Error" box.
class MessageBoxReporter final : public FailureReporter {
public:
    explicit MessageBoxReporter(platform::MessageBox& messageBox)
        : messageBox_(messageBox)
    {}
    void Report(const FailureReport& report) override { ShowApplicationError(messageBox_, report); }

private:
    platform::MessageBox& messageBox_;
};

} // namespace tarvello
