// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_decoding.h"

#include "engine/text_decoding.h"

#include <stdexcept>

namespace tarvello::engine {
namespace {

// The label of `@charset "label";` when the sheet starts with exactly that.
std::string CharsetRule(std::string_view bytes)
{
    constexpr std::string_view Start = "@charset \"";
    if (!bytes.starts_with(Start)) {
        return {};
    }
    const size_t end = bytes.find("\";", Start.size());
    // There is no label when the closing `";` is missing or the label is longer than 64 bytes.
    if (end == std::string_view::npos || end - Start.size() > 64) {
        return {};
    }
    return std::string(bytes.substr(Start.size(), end - Start.size()));
}

std::string Decode(std::string_view bytes, const std::string& encoding)
{
    try {
        // If decoding with the named encoding throws a runtime_error, the bytes are decoded as
        // UTF-8 instead.
        return DecodeFrom(bytes, encoding);
    } catch (const std::runtime_error&) {
        return DecodeFrom(bytes, "UTF-8");
    }
}

} // namespace

std::string DecodeStyleSheet(std::string_view bytes, const std::string& fallback)
{
    // A byte-order mark outranks any @charset rule, and the bytes are decoded with the mark still
    // in place.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return Decode(bytes, "UTF-8");
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Decode(bytes, "UTF-16BE");
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return Decode(bytes, "UTF-16LE");
    }
    std::string encoding = EncodingForLabel(CharsetRule(bytes));
    // A rule naming UTF-16 is itself readable as single-byte text, so the sheet is read as UTF-8.
    if (encoding == "UTF-16BE" || encoding == "UTF-16LE") {
        encoding = "UTF-8";
    }
    // An empty encoding takes the caller's fallback, and UTF-8 when the fallback is empty too.
    if (encoding.empty()) {
        encoding = fallback.empty() ? "UTF-8" : fallback;
    }
    return Decode(bytes, encoding);
}

} // namespace tarvello::engine
