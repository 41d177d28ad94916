// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello::join {

// The data: addresses that put local files (pictures, fonts, SVG) inside a joined document, made once per
// file for all the places that use it, from any thread. A file larger than the size limit is not put in:
// one picture of hundreds of megabytes would make a document no browser opens. Keeps at most byteLimit
// bytes of addresses; beyond that, files are read again when asked for.
class EmbeddedResources {
public:
    static constexpr size_t DefaultSizeLimit = size_t{16} << 20; // per file
    static constexpr size_t DefaultByteLimit = size_t{64} << 20;

    explicit EmbeddedResources(size_t sizeLimit = DefaultSizeLimit, size_t byteLimit = DefaultByteLimit)
        : sizeLimit_(sizeLimit)
        , byteLimit_(byteLimit)
    {}

    // The data: address of the file at path; nothing when it cannot be read or is too large, with the
    // reason in failure.
    std::optional<std::string> DataUrl(const std::string& path, std::string& failure);

    size_t SizeLimit() const { return sizeLimit_; }

    // The media type of a file, from its name and, for pictures without a known extension, its first bytes.
    static std::string MediaType(const std::string& path, std::string_view bytes);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> urls_;
    size_t sizeLimit_;
    size_t byteLimit_;
    size_t kept_ = 0;
};

} // namespace tarvello::join
