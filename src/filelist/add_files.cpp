// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_files.h"

#include "core/handler_steps.h"

namespace tarvello {

std::string RepairDriveRoot(const std::string& path)
{
    static const std::string doubled = ":\\\\";
    std::string repaired;
    repaired.reserve(path.size());
    std::string::size_type begin = 0;
    while (true) {
        const auto found = path.find(doubled, begin);
        if (found == std::string::npos) {
            repaired.append(path, begin, std::string::npos);
            break;
        }
        repaired.append(path, begin, found - begin);
        repaired.append(":\\");
        begin = found + doubled.size();
    }
    if (repaired.starts_with("//")) {
        repaired.erase(0, 1);
    }
    return repaired;
}

void AddFiles(MainWindowContext& context)
{
    if (context.fileList.Locked()) {
        return; // a join reads the list: refused without a word, as every change is while it runs
    }
    HandlerSteps steps(context.reporter, "Form1", "PushButton1_Click", FailurePolicy::ReportAndGoOn);
    std::vector<std::string> chosen;
    std::string title;
    std::string filter;
    steps.Run(100, [&] { chosen.clear(); }); // so that a cancelled dialog is recognised
    // 102: several files at once and long names are how the open dialog always works, so there is nothing to
    // set. It takes only files that exist: a typed name of a missing file is refused by the dialog itself.
    steps.Run(104, [&] { title = AddFilesTitle; });
    steps.Run(106, [&] { filter = AddFilesFilter; });
    steps.Run(108, [&] { chosen = context.platform.fileDialog.ShowOpen(title, filter); });
    if (steps.Test(110, [&] { return chosen.empty(); })) {
        return;
    }
    // 112: the dialog gives every chosen file's full path, so there is nothing to split, and the paths are
    // taken as it gives them: files typed in from several folders keep their own folders.
    if (steps.Test(114, [&] { return chosen.size() == 1; })) {
        std::string path;
        if (steps.Run(116, [&] { path = chosen.at(0); })) {
            steps.Run(118, [&] { context.fileList.Append(path); });
        }
        return;
    }
    if (steps.Test(120, [&] { return chosen.size() > 1; })) {
        std::size_t first = 0;
        std::size_t last = 0;
        steps.Run(122, [&] { first = 0; });
        steps.Run(124, [&] { last = chosen.size() - 1; });
        // 126: the loop over the paths; 134: the next path.
        for (std::size_t i = first; i <= last && i < chosen.size(); ++i) {
            std::string path;
            // A path that could not be taken is not appended, so the list never gets an empty entry.
            if (steps.Run(128, [&] { path = chosen.at(i); })) {
                steps.Run(132, [&] { context.fileList.Append(path); });
            }
        }
    }
}

} // namespace tarvello
