// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/load_samples.h"

#include "core/handler_steps.h"
#include "filelist/add_folder.h"

namespace tarvello {

using platform::MessageAnswer;

void LoadSamples(MainWindowContext& context)
{
    HandlerSteps steps(context.reporter, "Form1", "PushButton8_Click", FailurePolicy::ReportAndGoOn);
    const std::string programFolder = context.platform.environment.ProgramFolder();
    std::vector<std::string> names;

    // When the Samples folder cannot be read, ListFiles throws, the failure is reported and names
    // stays empty, so nothing is appended but the question below is still asked.
    steps.Run(100, [&] { names = ListFiles(programFolder + "/Samples", "*.*"); });
    for (const std::string& name : names) { // 102
        // Each name is joined to the folder path, so every entry is a full path rather than a bare
        // file name.
        steps.Run(104, [&] { context.fileList.Append(programFolder + "/Samples/" + name); });
    }
    // Only a Yes answer opens the folder; No, or a failure to show the question, skips step 108.
    if (steps.Test(106, [&] {
            return context.platform.messageBox.Show(OpenSamplesQuestion, platform::MessageButtons::YesNo,
                                                    platform::MessageIcon::None) == MessageAnswer::Yes;
        })) {
        steps.Run(108, [&] { context.platform.shell.OpenFolder(programFolder + "/Samples/"); });
    }
}

} // namespace tarvello
