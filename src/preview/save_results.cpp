// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/save_results.h"

#include "core/handler_steps.h"
#include "core/shared_procedures.h"
#include "engine/address_rebasing.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <filesystem>

namespace tarvello {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

void SaveResults(platform::FileDialog& dialog, platform::MessageBox& messageBox, FailureReporter& reporter,
                 const std::function<std::string()>& documentText)
{
    // The text is the same whatever path is chosen; capturing by reference holds because
    // SaveResults finishes before returning.
    SaveResults(dialog, messageBox, reporter, [&](const std::string&) { return documentText(); });
}

std::string DocumentTextFor(const std::string& text, const std::string& documentFolder, const std::string& path)
{
    // Empty: the relative addresses already lead from the pages' own folder, so the text is kept
    // unchanged.
    if (documentFolder.empty()) {
        return text;
    }
    // The error_code form of absolute, so a path it cannot resolve does not throw out of the save.
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path), error).lexically_normal().parent_path();
    return engine::RebaseAddresses(text, documentFolder, folder.string());
}

void SaveResults(platform::FileDialog& dialog, platform::MessageBox& messageBox, FailureReporter& reporter,
                 const std::function<std::string(const std::string& path)>& documentTextFor)
{
    // The step numbers name each step in a failure's report; with ReportAndGoOn the handler moves
    // on to the next step after a report.
    HandlerSteps steps(reporter, "Form2", "PushButton6_Click", FailurePolicy::ReportAndGoOn);
    std::string fileName;
    std::string title;
    std::string filter;
    std::string outputPath;
    MessageAnswer answer{};

    steps.Run(106, [&] { fileName.clear(); });
    steps.Run(108, [&] { title = "Output File"; });
    steps.Run(110, [&] { filter = "HTML Files (*.htm)|*.htm|"; });
    steps.Run(112, [&] { fileName = dialog.ShowSave(title, filter); });
    steps.Run(114, [&] { outputPath = fileName; });
    // An empty path means the dialog chose nothing, so both questions are skipped.
    if (!steps.Test(116, [&] { return outputPath.empty(); })) {
        if (steps.Test(118, [&] { return FileExists(outputPath); })) {
            steps.Run(120, [&] {
                answer = messageBox.Show("Are you sure you wish to overwrite " + outputPath + " ?",
                                         MessageButtons::YesNo, MessageIcon::None);
            });
            // The old file is not deleted first: the write below replaces it in one step.
            steps.Test(122, [&] { return answer == MessageAnswer::Yes; });
        } else {
            // A file that does not exist yet needs no overwrite question.
            steps.Run(126, [&] { answer = MessageAnswer::Yes; });
        }
    }
    if (steps.Test(128, [&] { return answer == MessageAnswer::Yes; })) {
        // The text is made only now, for the chosen path, so its addresses are rebased to that
        // file's folder; a failure here leaves written false.
        const bool written = steps.Run(130, [&] { ReplaceFileContent(outputPath, documentTextFor(outputPath)); });
        if (written) {
            // "Done." is shown only after a write that succeeded.
            steps.Run(132, [&] { messageBox.Show("Done.", MessageButtons::Ok, MessageIcon::None); });
        }
    }
}

} // namespace tarvello
