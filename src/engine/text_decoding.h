// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello::engine {

// The encoding named by a label as browsers read labels ("latin1", "iso-8859-1" and "ascii" all name
// "windows-1252"; letter case and surrounding white space do not matter). Empty for an unknown label.
std::string EncodingForLabel(std::string_view label);

// The encoding that a <meta charset> or <meta http-equiv="Content-Type" content="...; charset=...">
// declares in the first 1024 bytes, found the way browsers pre-scan a page; empty when none is declared.
// A declared UTF-16 means UTF-8 here, as in browsers.
std::string PrescanMetaCharset(std::string_view bytes);

// The encoding a browser would use for a page that arrives without a transport-level charset:
// byte-order mark, then the <meta> pre-scan, then UTF-8 when the bytes are valid UTF-8, then a content
// detector trusted only when it is confident, else windows-1252.
std::string SniffEncoding(std::string_view bytes);

// Decodes a page to UTF-8 with the encoding SniffEncoding finds. A byte-order mark is removed. Bytes that
// are malformed in the chosen encoding become U+FFFD; nothing else is lost.
std::string DecodeToUtf8(std::string_view bytes);

// Decodes bytes from a named encoding (as EncodingForLabel returns it) to UTF-8. Throws
// std::runtime_error for an encoding this build cannot decode.
std::string DecodeFrom(std::string_view bytes, const std::string& encoding);

} // namespace tarvello::engine
