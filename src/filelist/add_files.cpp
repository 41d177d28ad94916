// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_files.h"

#include "core/handler_steps.h"

namespace tarvello {
namespace {

// Splits at every NUL character, keeping empty parts. The empty text has no parts.
std::vector<std::string> SplitAtNul(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    std::string::size_type begin = 0;
    while (true) {
        const auto end = text.find('\0', begin);
        if (end == std::string::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

} // namespace

std::vector<std::string> ParseMultiSelectResult(const std::string& result)
{
    auto parts = SplitAtNul(result);
    if (parts.size() <= 1) {
        return parts;
    }
    std::vector<std::string> paths;
    paths.reserve(parts.size() - 1);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        paths.push_back(RepairDriveRoot(JoinFolderAndName(parts[0], parts[i])));
    }
    return paths;
}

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
    HandlerSteps steps(context.reporter, "Form1", "PushButton1_Click", FailurePolicy::ReportAndGoOn);
    std::string fileName;
    std::string title;
    std::string filter;
    steps.Run(100, [&] { fileName.clear(); }); // so that a cancelled dialog is recognised
    // 102: several files at once, long names, typed names of missing files accepted: the open dialog always
    // works that way, so there is nothing to set.
    steps.Run(104, [&] { title = AddFilesTitle; });
    steps.Run(106, [&] { filter = AddFilesFilter; });
    steps.Run(108, [&] { fileName = context.platform.fileDialog.ShowOpen(title, filter); });
    if (steps.Test(110, [&] { return fileName.empty(); })) {
        return;
    }
    std::vector<std::string> parts;
    steps.Run(112, [&] { parts = SplitAtNul(fileName); });
    if (steps.Test(114, [&] { return parts.size() == 1; })) {
        std::string path;
        if (steps.Run(116, [&] { path = parts.at(0); })) {
            steps.Run(118, [&] { context.fileList.Append(path); });
        }
        return;
    }
    if (steps.Test(120, [&] { return parts.size() > 1; })) {
        std::size_t first = 1;
        std::size_t last = 0;
        steps.Run(122, [&] { first = 1; });
        steps.Run(124, [&] { last = parts.size() - 1; });
        // 126: the loop over the names; 134: the next name.
        for (std::size_t i = first; i <= last && i < parts.size(); ++i) {
            std::string path;
            // A path that could not be built is not appended, so the list never gets an empty entry.
            if (steps.Run(128, [&] { path = JoinFolderAndName(parts.at(0), parts.at(i)); })) {
                steps.Run(130, [&] { path = RepairDriveRoot(path); });
                steps.Run(132, [&] { context.fileList.Append(path); });
            }
        }
    }
}

} // namespace tarvello
