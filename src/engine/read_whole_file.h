// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/parse_limits.h"

#include <string>

namespace tarvello::engine {

// The whole text of a file as UTF-8: UTF-16 little-endian when the file begins with byte 0xFF or 0xFE
// (a byte-order mark stays as U+FEFF, an odd last byte is dropped), else UTF-8 with every malformed
// sequence replaced by U+FFFD. The empty text for a missing file, "empty file" for a zero-length one.
// Throws std::runtime_error when the file cannot be opened or read (a folder, no permission, not a regular
// file).
std::string ReadWholeFile(const std::string& path);

// The bytes that ReadWholeFile decodes, read with the same checks and failures; empty for a missing or empty
// file.
std::string ReadWholeFileBytes(const std::string& path);

// What ReadWholeFile gives for a regular file that holds these bytes: for text the program has just written
// and still holds, so that it need not be read back.
std::string FileTextOf(std::string bytes);

// The bytes of a regular file, unchanged. Anything else (a folder, a device such as /dev/zero, a pipe) is
// refused without being read or waited for: it could be endless or never end. The limits are checked as
// the file is read. Throws std::runtime_error with the reason when it cannot be read, and ParseInterrupted
// when the limits end the reading.
std::string ReadFileBytes(const std::string& path, const ParseLimits& limits = {});

} // namespace tarvello::engine
