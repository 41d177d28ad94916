// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::engine {

// The whole text of a file as UTF-8: UTF-16 little-endian when the file begins with byte 0xFF or 0xFE
// (a byte-order mark stays as U+FEFF, an odd last byte is dropped), else UTF-8 with every malformed
// sequence replaced by U+FFFD. The empty text for a missing file, "empty file" for a zero-length one.
// Throws std::runtime_error when the file cannot be opened or read (a folder, no permission).
std::string ReadWholeFile(const std::string& path);

// The bytes of a file, unchanged. Throws std::runtime_error with the reason when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace tarvello::engine
