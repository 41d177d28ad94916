// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/read_whole_file.h"

#include "core/shared_procedures.h"
#include "engine/unicode_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::engine {
namespace {

// Joins the path with the system's text for the error number, so every failure names the file it
// concerns.
std::runtime_error ReadError(const std::string& path, int error)
{
    return std::runtime_error("Cannot read \"" + path + "\": " + std::strerror(error) + ".");
}

} // namespace

std::string ReadFileBytes(const std::string& path, const ParseLimits& limits)
{
    // Not blocking: opening a pipe without a writer would otherwise wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw ReadError(path, errno);
    }
    // Closes the descriptor on every way out of the function, including each throw below, so no
    // path leaves it open.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw ReadError(path, errno);
    }
    // A folder gets the system's own message for EISDIR and any other non-regular kind gets a
    // message of its own. Both are refused after fstat and before any read, so a device or pipe is
    // never read from.
    if (S_ISDIR(info.st_mode)) {
        throw ReadError(path, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error("Cannot read \"" + path + "\": it is not a regular file.");
    }
    std::string bytes;
    // The size from fstat only sizes the reservation. The loop reads until read returns 0, so the
    // result holds what the file held as it was read, even if that differs from this size.
    if (info.st_size > 0) {
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        // Checked before each 64 KiB chunk, so the limits can end a large read between chunks
        // rather than only at its end.
        limits.Check();
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR) {
                continue;
            }
            throw ReadError(path, errno);
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

namespace {

// The bytes of a file as ReadWholeFile reads them; nullopt for a missing file, empty for an empty one.
std::optional<std::string> ExistingFileBytes(const std::string& path)
{
    if (!FileExists(path)) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw ReadError(path, errno);
    }
    // A regular file of size zero gives empty bytes without being opened. Anything else, a folder
    // included, goes to ReadFileBytes for its checks and its errors.
    if (S_ISREG(info.st_mode) && info.st_size <= 0) {
        return std::string();
    }
    return ReadFileBytes(path);
}

} // namespace

std::string ReadWholeFileBytes(const std::string& path)
{
    return ExistingFileBytes(path).value_or(std::string());
}

std::string ReadWholeFile(const std::string& path)
{
    std::optional<std::string> bytes = ExistingFileBytes(path);
    return bytes ? FileTextOf(std::move(*bytes)) : std::string();
}

std::string FileTextOf(std::string bytes)
{
    if (bytes.empty()) {
        return "empty file";
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    // Only the first byte decides the decoding. Bytes 0xFF and 0xFE never occur in valid UTF-8, so
    // a file that begins with either is taken as UTF-16.
    if (first == 0xFF || first == 0xFE) {
        return Utf16ToUtf8(bytes, false);
    }
    // Valid text is returned as it stands; only malformed text goes through the repair.
    if (IsValidUtf8(bytes)) {
        return bytes;
    }
    return RepairUtf8(bytes);
}

} // namespace tarvello::engine
