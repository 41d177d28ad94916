// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace tarvello::engine {

// Appends the UTF-8 form of one code point (a surrogate or a value beyond U+10FFFF becomes U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The bytes as UTF-8 with every malformed sequence replaced by U+FFFD, one per maximal ill-formed
// subpart, as browsers and ICU do. Well-formed input comes back unchanged.
std::string RepairUtf8(std::string_view bytes);

// UTF-16 text (two bytes per unit) as UTF-8. A byte-order mark stays in the text as U+FEFF, an unpaired
// surrogate becomes U+FFFD and an odd last byte is not part of the text.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

} // namespace tarvello::engine
