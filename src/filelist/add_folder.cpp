// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/add_folder.h"

#include "core/handler_steps.h"
#include "core/wildcard.h"
#include "filelist/add_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvello {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Reads every name of a folder but "." and "..", in listing order. Returns 0, or the error number when the
// folder could not be opened or read; each call has its own listing.
int ReadFolderNames(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        return errno;
    }
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return errno;
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end(), ListingOrderLess);
    return 0;
}

// What the path leads to, links followed.
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string WithSeparator(const std::string& folder)
{
    return folder.ends_with('/') ? folder : folder + "/";
}

} // namespace

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern)
{
    const std::string prefix = WithSeparator(folder);
    std::vector<std::string> names;
    if (const int error = ReadFolderNames(prefix, names); error != 0) {
        throw std::runtime_error("Cannot list the folder " + folder + ": " + std::strerror(error) + ".");
    }
    // Only regular files: a device or pipe in the list would make a join wait for ever.
    std::erase_if(names, [&](const std::string& name) {
        return !WildcardMatch(pattern, name, ShortNameRule::On) || !IsRegularFile(prefix + name);
    });
    return names;
}

void ExpandSubfolders(std::vector<std::string>& folders, bool recurse, const std::function<void()>& doEvents,
                      EnteredFolders& entered)
{
    for (const auto& folder : folders) {
        entered.Enter(folder);
    }
    // One level per round: the folders of the level before are read, and the folders found below them are
    // appended after all of them. No recursion, so no depth of tree can exhaust the stack.
    std::size_t levelBegin = 0;
    std::vector<std::string> names;
    while (true) {
        const std::size_t levelEnd = folders.size();
        std::vector<std::string> level;
        for (std::size_t i = levelBegin; i < levelEnd; ++i) {
            const std::string folder = folders[i];
            // An unreadable folder adds no subfolders here; listing its files reports it.
            ReadFolderNames(folder, names);
            doEvents();
            for (const auto& name : names) {
                doEvents();
                if (name.find('?') != std::string::npos || name.starts_with('.')) {
                    continue;
                }
                const std::string path = folder + name;
                if (IsFolder(path) && entered.Enter(path)) {
                    level.push_back(path + "/");
                }
            }
        }
        for (auto& folder : level) {
            doEvents();
            folders.push_back(std::move(folder));
        }
        if (!recurse || level.empty()) {
            return;
        }
        levelBegin = levelEnd;
    }
}

void ExpandSubfolders(std::vector<std::string>& folders, bool recurse, const std::function<void()>& doEvents)
{
    EnteredFolders entered;
    ExpandSubfolders(folders, recurse, doEvents, entered);
}

std::string FolderListEntry(const std::string& folder)
{
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.ends_with('/')) {
        trimmed.pop_back();
    }
    return trimmed + "/";
}

std::string BrowseForFolder(platform::FolderChooser& chooser, const std::string& prompt)
{
    std::string folder = chooser.Browse(prompt);
    // The text ends at its first NUL, as a path read from a character buffer does.
    if (const auto nul = folder.find('\0'); nul != std::string::npos) {
        folder.resize(nul);
    }
    return folder;
}

void AddAllFilesInFolder(MainWindowContext& context)
{
    OperationScope scope(context.running);
    if (!scope.Acquired()) {
        return;
    }
    HandlerSteps steps(context.reporter, "Form1", "PushButton3_Click", FailurePolicy::ReportAndGoOn);
    std::string entry; // the folder-list entry at hand
    std::string name;  // the file name at hand
    steps.SetExtraText([&] { return "\r\nname: " + entry + "\r\nf(x): " + name; });
    const auto doEvents = [&] { context.platform.eventLoop.DoEvents(); };

    std::string extension;
    steps.Run(100, [&] { extension = context.platform.inputBox.Ask(ExtensionPrompt, "", DefaultExtension); });
    if (steps.Test(102, [&] { return extension.empty(); })) {
        return;
    }
    std::string chosen;
    steps.Run(104, [&] { chosen = BrowseForFolder(context.platform.folderChooser, FolderPrompt); });
    if (steps.Test(106, [&] { return chosen.empty(); })) {
        return;
    }
    steps.Run(110, [&] { context.pointer.SetPointer(platform::MousePointer::Busy); });
    std::vector<std::string> folders;
    steps.Run(112, [&] { folders = {FolderListEntry(chosen)}; });
    steps.Run(114, [&] { ExpandSubfolders(folders, true, doEvents); });
    // 130 is the next name and the next folder: the ends of the two loops.
    for (std::size_t f = 0; f < folders.size(); ++f) {
        steps.Run(116, [&] {
            entry = folders[f];
            name.clear();
        });
        std::string folder;
        steps.Run(118, [&] { folder = entry.substr(0, entry.size() - 1); });
        // New for every folder: a folder whose listing fails has no names, never the previous folder's.
        std::vector<std::string> names;
        steps.Run(120, [&] { names = ListFiles(folder, "*." + extension); });
        for (std::size_t n = 0; n < names.size(); ++n) {
            steps.Run(122, [&] { name = names[n]; });
            if (steps.Test(124, [&] { return !names[n].starts_with('~'); })) {
                std::string path;
                if (steps.Run(126, [&] { path = folder + "/" + names[n]; })) {
                    steps.Run(128, [&] { context.fileList.Append(RepairDriveRoot(path)); });
                }
            }
        }
        name.clear();
    }
    entry.clear();
    steps.Run(132, [&] { context.pointer.SetPointer(platform::MousePointer::Default); });
}

} // namespace tarvello
