// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/interrupt_cleanup.h"
#include "core/replacement_file.h"
#include "core/shared_procedures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvello {
namespace {

using testing::ReadFile;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr uid_t OtherUser = 65534; // "nobody"

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Refused(const std::string& path, const std::string& reason)
{
    try {
        ReplaceFileContent(path, "new");
    } catch (const std::runtime_error& failure) {
        return std::string(failure.what()).find(reason) != std::string::npos;
    }
    return false;
}

// Runs a check as an ordinary user: as "nobody" in a child process when the tests run as the superuser (as
// CI does), else here. The folder and the files named are handed to that user first.
bool AsOrdinaryUser(const std::vector<std::string>& given, const std::function<bool()>& check)
{
    if (::geteuid() != 0) {
        return check();
    }
    for (const std::string& path : given) {
        if (::chown(path.c_str(), OtherUser, OtherUser) != 0) {
            return false;
        }
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(OtherUser) == 0 && ::setuid(OtherUser) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplacementFileTest, OnlyARegularFileTheUserMayWriteIsReplaced)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    EXPECT_TRUE(Refused(dir / "pipe", "not a regular file"));
    if (::geteuid() == 0) { // a copy of /dev/null, as only the superuser can make one
        ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        EXPECT_TRUE(Refused(dir / "null", "not a regular file"));
        EXPECT_TRUE(fs::is_character_file(dir / "null"));
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));

    // A file without any write permission is read-only for everybody, the superuser included.
    const std::string readOnly = dir.Write("read-only.htm", "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_TRUE(Refused(readOnly, "read-only"));
    EXPECT_EQ(ReadFile(readOnly), "old");

    // An ordinary user may not replace a file it may not write, even in a folder it may write to: here the
    // superuser's file, when the tests run as the superuser.
    const std::string others = dir.Write("others.htm", "theirs");
    const std::string own = dir.Write("own.htm", "old");
    EXPECT_TRUE(AsOrdinaryUser({dir.Path(), readOnly, own}, [&] {
        const bool othersRefused = ::getuid() != OtherUser || Refused(others, "read-only");
        ReplaceFileContent(own, "new");
        return othersRefused && Refused(readOnly, "read-only") && ReadFile(own) == "new";
    }));
    EXPECT_EQ(ReadFile(others), "theirs");
    EXPECT_EQ(ReadFile(own), "new");
}

TEST(ReplacementFileTest, TheReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to another user";
    }
    TempDir dir;
    const std::string path = dir.Write("theirs.htm", "old");
    ASSERT_EQ(::chown(path.c_str(), OtherUser, OtherUser), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplaceFileContent(path, "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, OtherUser);
    EXPECT_EQ(info.st_gid, OtherUser);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(ReplacementFileTest, NoNameExistsUntilTheFileIsComplete)
{
    TempDir dir;
    const std::string path = dir.Write("out.htm", "old");
    {
        ReplacementFile file(path);
        file.Write(std::string(100000, 'x'));
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.htm"});
        EXPECT_EQ(ReadFile(path), "old");
    } // abandoned: nothing changes
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.htm"});
    ReplacementFile file(path);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.htm"});
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(InterruptCleanupTest, AnInterruptRemovesTheRegisteredFilesAndExitsWith128PlusTheSignal)
{
    TempDir dir;
    const std::string partial = dir.Write(".out.htm.partial", "half");
    const std::string kept = dir.Write("kept.htm", "kept");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        dir.Write(".out.htm.partial", "half");
        const pid_t child = ::fork();
        if (child == 0) {
            InterruptCleanup::Install();
            const InterruptCleanup cleanup(partial);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(fs::exists(partial));
    }
    EXPECT_TRUE(fs::exists(kept));
}

} // namespace
} // namespace tarvello
