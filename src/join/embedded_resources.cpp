// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/embedded_resources.h"

#include "core/ascii.h"
#include "engine/read_whole_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvello::join {
namespace {

// Turns each group of three bytes into four characters of six bits each, and pads a tail of one or
// two bytes with "=", so the result's length is a multiple of four.
std::string Base64(std::string_view bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t k = 0;
    // The loop takes whole groups only; with 5 bytes it stops at k = 3, and the two-byte tail
    // gives three characters and one "=", 8 in all.
    for (; k + 2 < bytes.size(); k += 3) {
        const auto a = static_cast<unsigned char>(bytes[k]);
        const auto b = static_cast<unsigned char>(bytes[k + 1]);
        const auto c = static_cast<unsigned char>(bytes[k + 2]);
        out += Alphabet[a >> 2];
        out += Alphabet[((a & 3) << 4) | (b >> 4)];
        out += Alphabet[((b & 15) << 2) | (c >> 6)];
        out += Alphabet[c & 63];
    }
    if (k + 1 == bytes.size()) {
        const auto a = static_cast<unsigned char>(bytes[k]);
        out += Alphabet[a >> 2];
        out += Alphabet[(a & 3) << 4];
        out += "==";
    } else if (k + 2 == bytes.size()) {
        const auto a = static_cast<unsigned char>(bytes[k]);
        const auto b = static_cast<unsigned char>(bytes[k + 1]);
        out += Alphabet[a >> 2];
        out += Alphabet[((a & 3) << 4) | (b >> 4)];
        out += Alphabet[(b & 15) << 2];
        out += '=';
    }
    return out;
}

// Whole megabytes from 2^20 bytes up, else whole kilobytes, both rounded down: 1,500 bytes reads
// "1 KB" and 3,000,000 reads "2 MB".
std::string SizeText(size_t bytes)
{
    return bytes >= (size_t{1} << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

} // namespace

std::string EmbeddedResources::MediaType(const std::string& path, std::string_view bytes)
{
    static const std::map<std::string, std::string, std::less<>> types = {
        {"apng", "image/apng"}, {"avif", "image/avif"},   {"bmp", "image/bmp"},
        {"css", "text/css"},    {"cur", "image/x-icon"},  {"eot", "application/vnd.ms-fontobject"},
        {"gif", "image/gif"},   {"ico", "image/x-icon"},  {"jfif", "image/jpeg"},
        {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"},    {"otf", "font/otf"},
        {"png", "image/png"},   {"svg", "image/svg+xml"}, {"svgz", "image/svg+xml"},
        {"tif", "image/tiff"},  {"tiff", "image/tiff"},   {"ttc", "font/collection"},
        {"ttf", "font/ttf"},    {"webp", "image/webp"},   {"woff", "font/woff"},
        {"woff2", "font/woff2"}};
    // An extension counts only when the last dot comes after the last slash, so "a.d/file" has
    // none; it is lower-cased first, so ".PNG" finds "png".
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const auto found = types.find(AsciiLowered(std::string_view(path).substr(dot + 1)));
        if (found != types.end()) {
            return found->second;
        }
    }
    // The first bytes are looked at only when the extension is missing or not in the table.
    if (bytes.starts_with("\x89PNG")) {
        return "image/png";
    }
    if (bytes.starts_with("\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (bytes.starts_with("GIF8")) {
        return "image/gif";
    }
    if (bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    if (bytes.starts_with("wOF2")) {
        return "font/woff2";
    }
    if (bytes.starts_with("wOFF")) {
        return "font/woff";
    }
    if (FindIgnoringAsciiCase(bytes.substr(0, 512), "<svg") != std::string_view::npos) {
        return "image/svg+xml";
    }
    return "application/octet-stream";
}

// The cache is checked under the lock, which is then let go while the file is read and encoded, so
// two threads asking for the same file may both read it; emplace keeps the first address.
std::optional<std::string> EmbeddedResources::DataUrl(const std::string& path, std::string& failure)
{
    {
        std::lock_guard lock(mutex_);
        const auto found = urls_.find(path);
        if (found != urls_.end()) {
            return found->second;
        }
    }
    auto tooLarge = [&](size_t size) {
        failure = "\"" + path + "\" is larger (" + SizeText(size) + ") than the " + SizeText(sizeLimit_) +
                  " a file may have to be put inside the document.";
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        failure = "Cannot read \"" + path + "\": " + std::strerror(errno) + ".";
        return std::nullopt;
    }
    // A regular file's size from stat is refused before any reading; the check after reading
    // covers other kinds of file.
    if (S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) > sizeLimit_) {
        tooLarge(static_cast<size_t>(info.st_size));
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes = engine::ReadFileBytes(path);
    } catch (const std::exception& error) {
        failure = error.what();
        return std::nullopt;
    }
    if (bytes.size() > sizeLimit_) {
        tooLarge(bytes.size());
        return std::nullopt;
    }
    std::string url = "data:" + MediaType(path, bytes) + ";base64," + Base64(bytes);
    std::lock_guard lock(mutex_);
    // The address is returned even when it is not cached: with the default 64 MB limit and 60 MB
    // already kept, a 5 MB address is built again on every request.
    if (kept_ + url.size() <= byteLimit_) {
        kept_ += url.size();
        urls_.emplace(path, url);
    }
    return url;
}

} // namespace tarvello::join
