// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/shared_procedures.h"

#include "core/file_error.h"
#include "core/replacement_file.h"
#include "core/wildcard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello {
namespace {

namespace fs = std::filesystem;

// Owns one open file descriptor.
class FileHandle {
public:
    // Takes ownership of fd; a negative value means nothing is open, and the destructor then does
    // nothing.
    explicit FileHandle(int fd)
        : fd_(fd)
    {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // Closes on every path that leaves without Close(), such as a thrown write error; a failed
    // close is ignored here.
    ~FileHandle()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Closes now and reports a failed close, which can be the first sign of a failed write.
    int Close()
    {
        // fd_ becomes -1 even when close fails, so the destructor never closes the same number a
        // second time.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked: with 10000 bytes left and 4096 written, the loop goes on
// with 5904 from the advanced pointer, and an interrupted call is simply retried.
void WriteAll(int fd, const std::string& path, const std::string& content)
{
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteError(path, errno);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void WriteWithFlags(const std::string& path, const std::string& content, int flags)
{
    if (path.empty()) {
        throw std::runtime_error("Cannot write a file without a name.");
    }
    // O_NOFOLLOW makes open fail when the last component is a link, O_CLOEXEC keeps the descriptor
    // out of started programs, and the 0666 mode is narrowed by the process umask.
    FileHandle file(::open(path.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        throw WriteError(path, errno);
    }
    WriteAll(file.Get(), path, content);
    if (file.Close() != 0) {
        throw WriteError(path, errno);
    }
}

} // namespace

bool FileExists(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    // stat follows links, so a dangling link counts as missing.
    return ::stat(path.c_str(), &info) == 0;
}

void WriteTextFile(const std::string& path, const std::string& content)
{
    WriteWithFlags(path, content, O_CREAT | O_TRUNC);
}

void WriteNewTextFile(const std::string& path, const std::string& content)
{
    // With O_CREAT, O_EXCL fails when the name already exists, even as a link.
    WriteWithFlags(path, content, O_CREAT | O_EXCL);
}

void ReplaceFileContent(const std::string& path, const std::string& content)
{
    ReplacementFile file(path);
    file.Write(content);
    // Commit comes after Write, so nothing is committed when Write throws.
    file.Commit();
}

void DeleteFiles(const std::string& pathPattern)
{
    try {
        const fs::path pattern(pathPattern);
        const std::string name = pattern.filename().string();
        // A pattern ending in a slash, such as "dir/", has no file name, and nothing is deleted.
        if (name.empty()) {
            return;
        }
        if (!HasWildcards(name)) {
            std::error_code error;
            // symlink_status does not follow links, so a link to a folder is removed as a link
            // while a real folder stays.
            if (!fs::is_directory(fs::symlink_status(pattern, error))) {
                fs::remove(pattern, error);
            }
            return;
        }
        fs::path folder = pattern.parent_path();
        // "*.tmp" has no parent, so the current folder is listed.
        if (folder.empty()) {
            folder = ".";
        }
        std::error_code error;
        // The error_code overloads do not throw, and the first listing error ends the loop.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code entryError;
            // A real folder is skipped, but a link to a folder falls through and may be removed as
            // a link.
            if (it->is_directory(entryError) && !it->is_symlink(entryError)) {
                continue;
            }
            if (WildcardMatch(name, it->path().filename().string())) {
                fs::remove(it->path(), entryError);
            }
        }
    } catch (...) {
        // Deleting never reports anything.
    }
}

} // namespace tarvello
