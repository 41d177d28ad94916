// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_line.h"

namespace tarvello {
namespace {

// The path as a full path: a relative one joined to the current folder, its leading "./" dropped (".." is kept,
// since a link on the way makes it mean something else than the folder above).
std::string FullPath(std::string path, const std::string& currentFolder)
{
    if (path.front() == '/') {
        return path;
    }
    while (path.starts_with("./")) {
        path.erase(0, path.find_first_not_of('/', 1));
    }
    if (path == ".") {
        path.clear();
    }
    std::string folder = currentFolder;
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    return path.empty() ? folder : folder + path;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder)
{
    CommandLine result;
    bool options = true;
    for (const auto& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && argument == "--version") {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            if (result.action == CommandLine::Action::Run) {
                result.action = CommandLine::Action::BadUsage;
                result.problem = "unknown option " + argument;
            }
        } else if (!argument.empty()) {
            // A list entry is a full path; a path from a shell may be relative to where it was typed.
            result.paths.push_back(FullPath(argument, currentFolder));
        }
    }
    if (result.action == CommandLine::Action::BadUsage) {
        result.paths.clear();
    }
    return result;
}

} // namespace tarvello
