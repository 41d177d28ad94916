// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

namespace tarvello {

inline constexpr const char* CommandLineHelp = R"(Usage: tarvello [FILE|FOLDER]...
Joins several HTML files into one HTML document. Opens the main window with the list holding every FILE as
it stands and every file with the extension htm (or html) in the tree of each FOLDER, in the order given.

  --help      show this help and exit
  --version   show the version and exit
)";

// What the program was asked on its command line (Qt's own options already taken out).
struct CommandLine {
    enum class Action { Run, Help, Version, BadUsage };
    Action action = Action::Run;
    // The files and folders to add, made absolute against the current folder; "--" ends the options.
    std::vector<std::string> paths;
    // For BadUsage: what was wrong.
    std::string problem;
};

// Reads the arguments after the program's name. --help and --version win wherever they stand before "--".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder);

} // namespace tarvello
