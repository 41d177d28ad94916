// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/failure_report.h"

#include "platform/message_box.h"

namespace tarvello {

// Joins the fixed prefix, the form and the handler with dots and ends with a space, so the caller
// can append "at line" directly.
std::string ErrorLocation(const std::string& form, const std::string& handler)
{
    return "in Quimble11/7/2013." + form + "." + handler + " ";
}

std::string ApplicationErrorText(const FailureReport& report)
{
    return report.description + "\r\n" + ErrorLocation(report.form, report.handler) + "at line " +
           std::to_string(report.step) + "\r\r" + "Please email screenshot of this message to " + SupportAddress +
           report.extra;
}

void ShowApplicationError(platform::MessageBox& messageBox, const FailureReport& report)
{
    // The box's answer is not used, since OK is the only button.
    messageBox.Show(ApplicationErrorText(report), platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                    ApplicationErrorTitle);
}

} // namespace tarvello
