// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdf_title.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::pdf {
namespace {

// Finds only the first occurrence of key, skips spaces, line feeds and carriage returns, then
// reads a decimal number. For example, "/Size 12\n/Root 1 0 R" with key "/Size" gives 12. Gives
// nothing when the key is absent or no digits follow it.
std::optional<long long> NumberAfter(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    size_t start = at + key.size();
    while (start < text.size() && (text[start] == ' ' || text[start] == '\n' || text[start] == '\r')) {
        ++start;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + start) {
        return std::nullopt;
    }
    return value;
}

// The text of the object reference that follows key ("50 0 R"), without the key.
std::optional<std::string> ReferenceAfter(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t end = text.find('R', at + key.size());
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Keeps everything from just after the key through the 'R', leading space included. For
    // example, "/Root 50 0 R" gives " 50 0 R", which is why the trailer below writes "/Root" with
    // no space after it.
    return std::string(text.substr(at + key.size(), end + 1 - at - key.size()));
}

// A PDF text string: UTF-16BE with its byte-order mark, written in hexadecimal.
std::string TextString(const QString& text)
{
    // Writes each UTF-16 code unit of the QString as four hex digits, so "Ab" becomes
    // "<FEFF00410062>". A character outside the basic plane is already two surrogate units and
    // comes out as eight digits.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    for (const QChar c : text) {
        const unsigned unit = c.unicode();
        for (const int shift : {12, 8, 4, 0}) {
            out += Hex[(unit >> shift) & 0xF];
        }
    }
    return out + ">";
}

// Left-pads with zeros to width, so Padded(1001, 10) gives "0000001001". A number already longer
// than width is returned unpadded.
std::string Padded(long long value, int width)
{
    std::string digits = std::to_string(value);
    return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') + digits;
}

} // namespace

QByteArray WithPdfTitle(const QByteArray& pdf, const QString& title)
{
    const std::string_view text(pdf.constData(), static_cast<size_t>(pdf.size()));
    // Each incremental update appends its own startxref, so the last one in the file is the
    // current one, and its trailer is the last "trailer" before it.
    const size_t startxref = text.rfind("startxref");
    const size_t trailerAt = text.rfind("trailer", startxref);
    if (title.isEmpty() || startxref == std::string_view::npos || trailerAt == std::string_view::npos) {
        return pdf;
    }
    const std::string_view trailer = text.substr(trailerAt, startxref - trailerAt);
    const auto previous = NumberAfter(text.substr(startxref), "startxref");
    const auto size = NumberAfter(trailer, "/Size");
    const auto root = ReferenceAfter(trailer, "/Root");
    const auto info = NumberAfter(trailer, "/Info");
    // The trailer's /Size is the next unused object number, so it becomes the number of the new
    // information object.
    if (!previous || !size || !root || !info || *size <= 0) {
        return pdf;
    }
    // The old information dictionary ("<<...>>" after "N 0 obj"), kept with the title added.
    const std::string header = "\n" + std::to_string(*info) + " 0 obj";
    // Searches backwards from the trailer, so the latest definition of the info object wins. The
    // leading newline stops "12 0 obj" from matching inside "112 0 obj".
    const size_t infoAt = text.rfind(header, trailerAt);
    // An npos at any step passes through to close, so the single check below covers every failed
    // search.
    const size_t open = infoAt == std::string_view::npos ? infoAt : text.find("<<", infoAt);
    const size_t close = open == std::string_view::npos ? open : text.find(">>", open);
    const size_t endobj = text.find("endobj", infoAt == std::string_view::npos ? 0 : infoAt);
    // The first ">>" after "<<" must lie before the object's "endobj". Otherwise it belongs to
    // something else and the PDF is left alone.
    if (close == std::string_view::npos || close > endobj) {
        return pdf;
    }
    const std::string_view entries = text.substr(open + 2, close - open - 2);
    if (entries.find("/Title") != std::string_view::npos) {
        return pdf;
    }

    const long long number = *size;
    std::string update = "\n";
    // The byte offset of the new object: the old length plus the leading newline. A 1000-byte PDF
    // puts it at 1001.
    const long long objectAt = static_cast<long long>(text.size()) + static_cast<long long>(update.size());
    update +=
        std::to_string(number) + " 0 obj\n<<" + std::string(entries) + "\n/Title " + TextString(title) + ">>\nendobj\n";
    const long long xrefAt = static_cast<long long>(text.size()) + static_cast<long long>(update.size());
    // The xref lists the free-list head (subsection "0 1") and one subsection for the new object.
    // Each entry line is exactly 20 bytes. The new trailer keeps the old /Root, points /Info at
    // the new object and chains to the old table through /Prev.
    update += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(number) + " 1\n" + Padded(objectAt, 10) +
              " 00000 n \ntrailer\n<</Size " + std::to_string(number + 1) + " /Root" + *root + " /Info " +
              std::to_string(number) + " 0 R /Prev " + std::to_string(*previous) + ">>\nstartxref\n" +
              std::to_string(xrefAt) + "\n%%EOF\n";
    // The original bytes are kept unchanged and the update is appended after them, so existing
    // offsets stay valid.
    return pdf + QByteArray::fromStdString(update);
}

} // namespace tarvello::pdf
