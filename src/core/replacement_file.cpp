// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/replacement_file.h"

#include "core/file_error.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello {

namespace fs = std::filesystem;

ReplacementFile::ReplacementFile(const std::string& path)
    : requested_(path)
    , target_(path)
{
    if (path.empty()) {
        throw std::runtime_error("Cannot write a file without a name.");
    }
    std::error_code error;
    // With an error code, a missing path gives false instead of throwing. weakly_canonical
    // resolves the link even when the file it names does not exist yet.
    if (fs::is_symlink(path, error)) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (error) {
            throw std::runtime_error("Cannot write \"" + path + "\": " + error.message() + ".");
        }
        target_ = resolved.string();
    }
    struct stat existing {};
    // stat follows links, and a target that does not exist yet is accepted.
    if (::stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        throw std::runtime_error("Cannot write \"" + path + "\": it is a folder.");
    }
    fs::path folder = fs::path(target_).parent_path();
    // A bare name such as "out.html" has an empty parent, so the temporary goes in the current
    // folder. Keeping it in the target's folder lets the final rename stay on one file system.
    if (folder.empty()) {
        folder = ".";
    }
    // For example, "/data/out.html" gives "/data/.out.html.XXXXXX". mkostemp fills in the X's in
    // place, and O_CLOEXEC keeps the descriptor from child processes.
    temporary_ = (folder / ("." + fs::path(target_).filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        throw WriteError(requested_, errno);
    }
}

ReplacementFile::~ReplacementFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
}

void ReplacementFile::Write(std::string_view data)
{
    while (!data.empty()) {
        // write may take only part of the data, so the loop continues from where it stopped and
        // retries after EINTR.
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteError(requested_, errno);
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
}

void ReplacementFile::Commit()
{
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    mode_t mode = 0666;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With umask
        // 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    const bool written = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    // errno is saved before close can overwrite it. A failed fchmod or fsync is reported ahead of
    // a failed close.
    const int error = errno;
    const bool closed = ::close(fd_) == 0;
    // Clearing fd_ before any throw keeps the destructor from closing the descriptor again.
    fd_ = -1;
    if (!written || !closed) {
        throw WriteError(requested_, written ? errno : error);
    }
    // rename replaces the target in one step. If it fails, committed_ stays false and the
    // destructor removes the temporary file.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw WriteError(requested_, errno);
    }
    committed_ = true;
}

} // namespace tarvello
