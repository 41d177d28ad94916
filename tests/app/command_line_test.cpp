// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Action = CommandLine::Action;
using Paths = std::vector<std::string>;

// Relative paths are joined to the folder passed second, a leading "./" is dropped, "." becomes
// the folder with a trailing slash, and after "--" a word that looks like an option is a path.
TEST(CommandLineTest, PathsBecomeFullPathsInTheirOrder)
{
    const auto line = ParseCommandLine({"/abs/a.htm", "rel/b.htm", "./c.htm", ".", "--", "--help"}, "/home/u");
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.paths, (Paths{"/abs/a.htm", "/home/u/rel/b.htm", "/home/u/c.htm", "/home/u/", "/home/u/--help"}));
    EXPECT_EQ(ParseCommandLine({"a.htm"}, "/").paths, Paths{"/a.htm"});
}

// Help and version win over paths and over an unknown option before them, and help given before
// version wins; a bad usage keeps no paths and names the option.
TEST(CommandLineTest, HelpAndVersionWinAndUnknownOptionsAreBadUsage)
{
    EXPECT_EQ(ParseCommandLine({"a.htm", "-x", "--version"}, "/").action, Action::Version);
    EXPECT_EQ(ParseCommandLine({"--help", "--version"}, "/").action, Action::Help);
    const auto bad = ParseCommandLine({"a.htm", "--keep"}, "/");
    EXPECT_EQ(bad.action, Action::BadUsage);
    EXPECT_EQ(bad.problem, "unknown option --keep");
    EXPECT_TRUE(bad.paths.empty());
    EXPECT_EQ(ParseCommandLine({"-"}, "/tmp").paths, Paths{"/tmp/-"}); // "-" is a file name here
}

} // namespace
} // namespace tarvello
