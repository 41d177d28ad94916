// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/unicode_text.h"

#include <cstdint>
#include <cstring>

namespace tarvello::engine {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is malformed; in that
// case bad is set to how many bytes form the maximal ill-formed subpart (at least 1).
size_t SequenceLength(std::string_view bytes, size_t& bad)
{
    // The caller must pass at least one byte; the lead byte sets how many continuation bytes
    // follow and the allowed range of the first one.
    const auto b0 = static_cast<uint8_t>(bytes[0]);
    bad = 1;
    if (b0 < 0x80) {
        return 1;
    }
    size_t need = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) {
            // E0 needs A0 or above and F0 needs 90 or above to shut out overlong forms; ED stops
            // at 9F to shut out surrogates, and F4 stops at 8F to stay within U+10FFFF.
            low = 0xA0;
        } else if (b0 == 0xED) {
            high = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) {
            low = 0x90;
        } else if (b0 == 0xF4) {
            high = 0x8F;
        }
    } else {
        // Lead bytes C0, C1 and F5 to FF start no sequence, so they are malformed with bad = 1.
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (k >= bytes.size()) {
            // A truncated sequence counts the lead and the continuation bytes seen so far, so E2
            // 82 at the end gives bad = 2.
            bad = k;
            return 0;
        }
        const auto b = static_cast<uint8_t>(bytes[k]);
        const uint8_t lo = k == 1 ? low : 0x80;
        const uint8_t hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi) {
            // For E0 80, the check fails at k = 1 with bad = 1, so only the lead is replaced and
            // 80 is judged on its own afterwards.
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = Replacement;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For U+00E9, the lead is C0|03 = C3 and the trail is 80|29 = A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // Most text is ASCII: eight bytes at a time while none has its high bit set.
        while (i + 8 <= bytes.size()) {
            uint64_t word = 0;
            // memcpy avoids an unaligned read, and byte order does not matter because the mask
            // tests every byte's high bit.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i >= bytes.size()) {
            break;
        }
        // When the word test fails, the bytes before the first non-ASCII one are still ASCII and
        // are stepped over one at a time.
        if (static_cast<uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t bad = 0;
        const size_t length = SequenceLength(bytes.substr(i), bad);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string RepairUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + 16);
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 0;
        const size_t length = SequenceLength(bytes.substr(i), bad);
        if (length == 0) {
            AppendUtf8(out, Replacement);
            // bad is at least 1, so the loop always advances.
            i += bad;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    // Integer division drops an odd last byte.
    const size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t k) -> char32_t {
        const auto a = static_cast<uint8_t>(bytes[2 * k]);
        const auto b = static_cast<uint8_t>(bytes[2 * k + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    for (size_t k = 0; k < units; ++k) {
        const char32_t unit = unitAt(k);
        // A high surrogate pairs only when a further unit exists and is a low surrogate; otherwise
        // it falls through to U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
            const char32_t next = unitAt(k + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++k;
                continue;
            }
        }
        AppendUtf8(out, unit); // an unpaired surrogate becomes U+FFFD there
    }
    return out;
}

} // namespace tarvello::engine
