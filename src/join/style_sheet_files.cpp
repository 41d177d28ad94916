// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/style_sheet_files.h"

#include "engine/css_decoding.h"
#include "engine/read_whole_file.h"

#include <stdexcept>

namespace tarvello::join {

// Keyed by path and fallback together; a read failure is not cached, so every later ask reads that
// file again.
std::optional<std::string> StyleSheetFiles::Text(const std::string& path, const std::string& fallback,
                                                 std::string& failure)
{
    const std::string key = path + '\n' + fallback;
    {
        std::lock_guard lock(mutex_);
        const auto found = texts_.find(key);
        if (found != texts_.end()) {
            return found->second;
        }
    }
    // Read and decoded outside the lock, so threads decode different sheets at once; if two read
    // the same sheet, the count check below keeps only the first.
    std::string text;
    try {
        text = engine::DecodeStyleSheet(engine::ReadFileBytes(path), fallback);
    } catch (const std::exception& error) {
        failure = error.what();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    // Past the limit the text is returned but not kept: with 63 MiB kept of 64, a 2 MiB sheet is
    // skipped while a 500 KiB one is still kept.
    if (kept_ + text.size() <= byteLimit_ && texts_.count(key) == 0) {
        kept_ += text.size();
        texts_[key] = text;
    }
    return text;
}

} // namespace tarvello::join
