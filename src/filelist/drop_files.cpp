// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/drop_files.h"

#include "core/handler_steps.h"
#include "filelist/add_files.h"
#include "filelist/add_folder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvello {
namespace {

// True for a folder (links followed), false for anything else, a link that leads nowhere included. Throws
// when the path cannot be examined at all, for example when it vanished after the drag began.
bool IsDroppedFolder(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const int error = errno;
    if (::lstat(path.c_str(), &info) == 0) {
        return false;
    }
    throw std::runtime_error("Cannot read the attributes of " + path + ": " + std::strerror(error) + ".");
}

// Appends the paths in their order: a file as it stands, a folder's tree by the pattern. The steps of a drop.
void AddPaths(MainWindowContext& context, const std::vector<std::string>& paths, const std::string& pattern,
              const char* handler)
{
    if (paths.empty()) {
        return;
    }
    OperationScope scope(context.running);
    if (!scope.Acquired()) {
        return;
    }
    HandlerSteps steps(context.reporter, "Form1", handler, FailurePolicy::ReportAndGoOn);
    const auto doEvents = [&] { context.platform.eventLoop.DoEvents(); };

    steps.Run(100, [&] { context.pointer.SetPointer(platform::MousePointer::Busy); });
    for (const auto& dropped : paths) {
        std::string path;
        steps.Run(102, [&] { path = dropped; });
        bool isFolder = false;
        // A path that cannot be examined is reported and left out.
        if (!steps.Run(104, [&] { isFolder = IsDroppedFolder(path); })) {
            continue;
        }
        if (isFolder) {
            std::vector<std::string> folders;
            steps.Run(106, [&] { folders = {FolderListEntry(path)}; });
            steps.Run(108, [&] { ExpandSubfolders(folders, true, doEvents); });
            for (const auto& entry : folders) {
                std::string folder;
                steps.Run(110, [&] { folder = entry.substr(0, entry.size() - 1); });
                // New for every folder: a folder whose listing fails has no names, never the previous folder's.
                std::vector<std::string> names;
                steps.Run(112, [&] { names = ListFiles(folder, pattern); });
                for (const auto& name : names) {
                    if (steps.Test(114, [&] { return !name.starts_with('~'); })) {
                        std::string file;
                        if (steps.Run(116, [&] {
                                file = folder;
                                file += "/";
                                file += name;
                            })) {
                            steps.Run(118, [&] { context.fileList.Append(RepairDriveRoot(file)); });
                        }
                    }
                }
            }
        } else {
            steps.Run(120, [&] { context.fileList.Append(path); });
        }
    }
    steps.Run(122, [&] { context.pointer.SetPointer(platform::MousePointer::Default); });
}

} // namespace

void DropPaths(MainWindowContext& context, const std::vector<std::string>& paths)
{
    AddPaths(context, paths, "*.*", "ListView1_OLEDragDrop");
}

void AddStartupPaths(MainWindowContext& context, const std::vector<std::string>& paths)
{
    AddPaths(context, paths, std::string("*.") + DefaultExtension, "CommandLine");
}

} // namespace tarvello
