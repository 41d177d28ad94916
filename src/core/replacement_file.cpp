// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/replacement_file.h"

#include "core/file_error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvello {
namespace {

namespace fs = std::filesystem;

std::runtime_error RefusalError(const std::string& path, const std::string& why)
{
    return std::runtime_error("Cannot write \"" + path + "\": " + why + ".");
}

// True when this process may give a new file this owner and group.
bool CanGiveOwnership(uid_t owner, gid_t group)
{
    if (::geteuid() == 0) {
        return true;
    }
    if (owner != ::geteuid()) {
        return false;
    }
    if (group == ::getegid()) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
    const int got = ::getgroups(count, groups.data());
    for (int k = 0; k < got; ++k) {
        if (groups[static_cast<size_t>(k)] == group) {
            return true;
        }
    }
    return false;
}

void WriteAll(int fd, std::string_view data, const std::string& path)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteError(path, errno);
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& path, LinkAtPath links)
    : requested_(path)
    , target_(path)
{
    if (path.empty()) {
        throw std::runtime_error("Cannot write a file without a name.");
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (links == LinkAtPath::Refuse) {
            throw WriteError(path, ELOOP);
        }
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (error) {
            throw std::runtime_error("Cannot write \"" + path + "\": " + error.message() + ".");
        }
        target_ = resolved.string();
    }
    // A link planted after the test above is replaced itself, not followed, and is never what is examined.
    const int found = links == LinkAtPath::Refuse ? ::lstat(target_.c_str(), &info) : ::stat(target_.c_str(), &info);
    if (found == 0) {
        if (S_ISDIR(info.st_mode)) {
            throw RefusalError(path, "it is a folder");
        }
        if (!S_ISREG(info.st_mode)) {
            throw RefusalError(path, "it is not a regular file");
        }
        // The superuser may write any file; one that nobody may write is read-only for it too.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
            throw errno == EACCES ? RefusalError(path, "it is read-only") : WriteError(path, errno);
        }
        if ((info.st_mode & 0222) == 0) {
            throw RefusalError(path, "it is read-only");
        }
        if (!CanGiveOwnership(info.st_uid, info.st_gid)) {
            throw RefusalError(path, "its replacement could not keep its owner and group");
        }
        replacing_ = true;
        ownerId_ = info.st_uid;
        groupId_ = info.st_gid;
        mode_ = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw WriteError(path, errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    folder_ = fs::path(target_).parent_path().string();
    if (folder_.empty()) {
        folder_ = ".";
    }
    OpenUnnamed();
    if (fd_ < 0) {
        OpenNamed();
    }
}

ReplacementFile::~ReplacementFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void ReplacementFile::OpenUnnamed()
{
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    // Only a file system without unnamed files sends us to a named temporary file.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw WriteError(requested_, errno);
    }
}

void ReplacementFile::OpenNamed()
{
    const InterruptsHeld held;
    std::string name = (fs::path(folder_) / ("." + fs::path(target_).filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        throw WriteError(requested_, errno);
    }
    temporary_ = name;
    cleanup_.emplace(temporary_);
}

std::string ReplacementFile::FreeTemporaryName() const
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string name = "." + fs::path(target_).filename().string() + ".";
    for (int k = 0; k < 6; ++k) {
        name += Letters[random() % (sizeof Letters - 1)];
    }
    return (fs::path(folder_) / name).string();
}

void ReplacementFile::Write(std::string_view data)
{
    WriteAll(fd_, data, requested_);
}

void ReplacementFile::KeepOwnerAndMode()
{
    if (replacing_ && ::fchown(fd_, ownerId_, groupId_) != 0) {
        throw WriteError(requested_, errno);
    }
    // After the owner: a change of owner clears the set-user-id and set-group-id bits.
    if (::fchmod(fd_, mode_) != 0) {
        throw WriteError(requested_, errno);
    }
}

// Gives the complete unnamed file a temporary name beside the target. Where the file system cannot link
// an unnamed file, its content is copied to a named temporary file instead.
void ReplacementFile::LinkUnnamed()
{
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const InterruptsHeld held;
        const std::string name = FreeTemporaryName();
        int linked = ::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) { // no /proc
            linked = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            temporary_ = name;
            cleanup_.emplace(temporary_);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int unnamed = fd_;
    fd_ = -1;
    try {
        OpenNamed();
        std::string buffer(1 << 16, '\0');
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(unnamed, buffer.data(), buffer.size(), at);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw WriteError(requested_, errno);
            }
            if (got == 0) {
                break;
            }
            WriteAll(fd_, std::string_view(buffer.data(), static_cast<size_t>(got)), requested_);
            at += got;
        }
    } catch (...) {
        ::close(unnamed);
        throw;
    }
    ::close(unnamed);
    KeepOwnerAndMode();
    if (::fsync(fd_) != 0) {
        throw WriteError(requested_, errno);
    }
}

void ReplacementFile::Commit()
{
    KeepOwnerAndMode();
    if (::fsync(fd_) != 0) {
        throw WriteError(requested_, errno);
    }
    if (unnamed_) {
        LinkUnnamed();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw WriteError(requested_, errno);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw WriteError(requested_, errno);
    }
    committed_ = true;
    cleanup_.reset();
    // The new name is durable once the folder is.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace tarvello
