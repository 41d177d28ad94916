// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello::join {

// The style sheet files that a join's pages link and import, read and decoded once for all the pages that
// use them (a manual's pages share their sheets), from any thread. Keeps at most byteLimit bytes of text;
// beyond that, sheets are read again when asked for.
class StyleSheetFiles {
public:
    static constexpr size_t DefaultByteLimit = size_t{64} << 20;

    explicit StyleSheetFiles(size_t byteLimit = DefaultByteLimit)
        : byteLimit_(byteLimit)
    {}

    // The text of the sheet at path, decoded with its own encoding or else the fallback (the encoding of
    // what refers to it); nothing when it cannot be read, with the reason in failure.
    std::optional<std::string> Text(const std::string& path, const std::string& fallback, std::string& failure);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> texts_; // by path and fallback
    size_t byteLimit_;
    size_t kept_ = 0;
};

} // namespace tarvello::join
