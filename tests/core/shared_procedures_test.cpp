// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/shared_procedures.h"
#include "core/temporary_folder.h"
#include "platform/environment.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello {
namespace {

using testing::ReadFile;
using testing::TempDir;
namespace fs = std::filesystem;

TEST(FileExistsTest, FilesAndFoldersExistOthersDoNot)
{
    TempDir dir;
    // True for files and folders. False for an empty path, a missing name, an unreachable path and
    // a link whose target is gone.
    EXPECT_TRUE(FileExists(dir.Write("a.htm", "x")));
    EXPECT_TRUE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir / "missing.htm"));
    EXPECT_FALSE(FileExists("/no-such-mount-point/a.htm"));
    fs::create_symlink(dir / "gone", dir / "dangling");
    EXPECT_FALSE(FileExists(dir / "dangling"));
}

TEST(WriteTextFileTest, ReplacesTheWholeContentOfALongerFile)
{
    TempDir dir;
    const auto path = dir.Write("out.htm", std::string(10000, 'x'));
    // The 10000-byte file is cut to the new, shorter content, with no old bytes left after it.
    WriteTextFile(path, "short \xC3\xA9");
    EXPECT_EQ(ReadFile(path), "short \xC3\xA9");
}

TEST(WriteTextFileTest, FailuresSayWhyAndLinksAreNotFollowed)
{
    TempDir dir;
    // A missing parent folder makes the write throw.
    EXPECT_THROW(WriteTextFile(dir / "missing/out.htm", "x"), std::runtime_error);
    const auto victim = dir.Write("victim.txt", "keep");
    // A link named like the output file points at another file. Writing through it must throw,
    // with "link" in the message, and leave the target untouched.
    fs::create_symlink(victim, dir / "join.html");
    try {
        WriteTextFile(dir / "join.html", "evil");
        FAIL() << "a link was followed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(victim), "keep");
    // WriteNewTextFile refuses a name that already exists.
    EXPECT_THROW(WriteNewTextFile(victim, "x"), std::runtime_error);
}

TEST(ReplaceFileContentTest, ReplacesAndKeepsTheOldFileOnFailure)
{
    TempDir dir;
    const auto path = dir.Write("out.htm", "old content that is longer");
    ReplaceFileContent(path, "new");
    EXPECT_EQ(ReadFile(path), "new");
    // A single entry afterwards shows that no temporary file is left beside the result.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    if (::geteuid() != 0) { // root writes into read-only folders
        ::chmod(dir.Path().c_str(), 0500);
        // With the folder made unwritable the replacement fails, and the old content survives.
        EXPECT_THROW(ReplaceFileContent(path, "lost?"), std::runtime_error);
        ::chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(ReadFile(path), "new");
    }
    // A folder as the target, or a path under a missing folder, throws.
    EXPECT_THROW(ReplaceFileContent(dir.Path(), "x"), std::runtime_error);
    EXPECT_THROW(ReplaceFileContent(dir / "missing/out.htm", "x"), std::runtime_error);
}

TEST(DeleteFilesTest, PatternsDeleteEveryMatchAndNothingElse)
{
    TempDir dir;
    dir.Write("plemor11111111.htm", "");
    dir.Write("plemor99999999.htm", "");
    dir.Write("PLEMOR.HTM", "");
    dir.Write("other.htm", "");
    dir.Write("plemor1.html", "");
    dir.MakeDir("plemordir.htm");
    // The pattern ignores case, so PLEMOR.HTM goes too. It does not match .html, and it skips a
    // folder whose name matches.
    DeleteFiles(dir / "plemor*.htm");
    EXPECT_FALSE(FileExists(dir / "plemor11111111.htm"));
    EXPECT_FALSE(FileExists(dir / "plemor99999999.htm"));
    EXPECT_FALSE(FileExists(dir / "PLEMOR.HTM"));
    EXPECT_TRUE(FileExists(dir / "other.htm"));
    EXPECT_TRUE(FileExists(dir / "plemor1.html"));
    EXPECT_TRUE(FileExists(dir / "plemordir.htm"));

    // Patterns with no match, or in a folder that does not exist, delete nothing and raise
    // nothing.
    DeleteFiles(dir / "nothing*.xyz"); // no match: quiet
    DeleteFiles("/no/such/folder/*.htm");
    // A name without wildcards deletes just that file.
    DeleteFiles(dir / "other.htm"); // an exact name
    EXPECT_FALSE(FileExists(dir / "other.htm"));
}

class MapEnvironment : public platform::Environment {
public:
    std::string ProgramFolder() override { return "/"; }
    // Returns nullopt for a name that was never set, and the stored value otherwise.
    std::optional<std::string> Variable(const std::string& name) override
    {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::map<std::string, std::string> values;
};

TEST(TemporaryFolderTest, TempWinsElseAPrivateFolderIsMade)
{
    TempDir dir;
    MapEnvironment environment;
    environment.values["TEMP"] = dir.Path();
    // A non-empty TEMP is returned exactly as given.
    EXPECT_EQ(TemporaryFolder(environment), dir.Path());

    environment.values["TEMP"] = "";
    environment.values["TMPDIR"] = dir.Path() + "/";
    // An empty TEMP falls through to TMPDIR. The trailing slash is dropped and a per-user folder,
    // named with the user id, is made with mode 0700.
    const std::string folder = TemporaryFolder(environment);
    EXPECT_EQ(folder, dir.Path() + "/tarvello-" + std::to_string(::getuid()));
    struct stat info {};
    // lstat checks the folder itself, not whatever a link at that name would point to.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link planted in its place is refused.
    fs::remove(folder);
    // A link placed where the per-user folder belongs makes TemporaryFolder throw instead of using
    // it.
    fs::create_symlink(dir.Path(), folder);
    EXPECT_THROW(TemporaryFolder(environment), std::runtime_error);
}

} // namespace
} // namespace tarvello
