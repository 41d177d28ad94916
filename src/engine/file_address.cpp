// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/file_address.h"

#include "core/ascii.h"

#include <vector>

namespace tarvello::engine {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-encodes what may not stand as it is in a path segment; other bytes (non-ASCII included) stay.
void AppendEncodedSegment(std::string& out, std::string_view segment)
{
    for (const char ch : segment) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '#' || c == '%' || c == '<' || c == '>' || c == '?' ||
            c == '`' || c == '{' || c == '}' || c == '\\' || c == '^' || c == '|' || c == '\'') {
            out += '%';
            // Each escape is "%" plus the high then the low nibble in upper-case hex, so '#'
            // (0x23) gives "%23". Bytes 0x80 and above fall through unencoded, so UTF-8 passes as
            // it is, while '%' itself is escaped, so a name holding "%41" decodes back to "%41"
            // and not "A".
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += ch;
        }
    }
}

// Splits on "/" and applies "." and ".." as it goes. Empty segments are dropped, and so is a ".."
// at the top: "/a//b/../c/" gives {"a", "c"}. The views point into path, so path must outlive the
// result.
std::vector<std::string_view> Segments(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t from = 0;
    // "<=" lets the text after the last slash count as a segment. For "a/", the segments are "a"
    // and then "" (skipped); from then reaches 3 and the loop ends.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        const std::string_view segment = path.substr(from, slash - from);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    return segments;
}

// Compares after lowering and turning each "%2e" into ".", so ".%2E" and "%2e%2e" both count as
// "..". A dots value other than 1 compares against "..".
bool IsDotSegment(std::string_view segment, int dots)
{
    std::string lower = AsciiLowered(segment);
    std::string plain;
    for (size_t k = 0; k < lower.size(); ++k) {
        // compare clips the three characters at the end of the string, so a trailing "%2" copies
        // as text.
        if (lower.compare(k, 3, "%2e") == 0) {
            plain += '.';
            k += 2;
        } else {
            plain += lower[k];
        }
    }
    return plain == (dots == 1 ? "." : "..");
}

// Removes "." and ".." segments of an absolute path ("/a/b/../c" is "/a/c").
std::string WithoutDotSegments(std::string_view path, bool& climbedOut)
{
    std::vector<std::string_view> output;
    // Every caller passes a path that starts with "/": Split gives one, and so do both merges in
    // ResolveAddress.
    size_t from = 1; // past the leading "/"
    bool endsInFolder = false;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        const bool last = slash == std::string_view::npos;
        if (last) {
            slash = path.size();
        }
        const std::string_view segment = path.substr(from, slash - from);
        // ".." drops the last kept segment. With nothing left to drop it sets climbedOut instead,
        // so "/../a" is "/a". climbedOut is only ever set, never cleared, so the caller
        // initializes it.
        if (IsDotSegment(segment, 2)) {
            if (output.empty()) {
                climbedOut = true;
            } else {
                output.pop_back();
            }
            // A dot segment in last place leaves a folder: "/a/b/.." is "/a/", while "/a/b" stays
            // without a trailing slash.
            endsInFolder = last;
        } else if (IsDotSegment(segment, 1)) {
            endsInFolder = last;
        } else {
            // Empty segments are kept, so "/a//b" stays as it is. In "/a/" the final empty segment
            // is what gives the trailing slash.
            output.push_back(segment);
            endsInFolder = false;
        }
        from = slash + 1;
    }
    std::string result;
    for (const std::string_view segment : output) {
        result += '/';
        result += segment;
    }
    // An empty output, as for "/" or "/..", becomes "/".
    if (result.empty() || endsInFolder) {
        result += '/';
    }
    return result;
}

// Leading and trailing C0 controls and spaces go, tabs and line breaks anywhere go, and backslashes are
// slashes, as browsers read the addresses of http and file documents.
std::string Cleaned(std::string_view reference)
{
    size_t begin = 0;
    size_t end = reference.size();
    // A reference made only of such bytes comes out empty, and ResolveAddress rejects it.
    while (begin < end && static_cast<unsigned char>(reference[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(reference[end - 1]) <= 0x20) {
        --end;
    }
    std::string cleaned;
    for (const char c : reference.substr(begin, end - begin)) {
        // These characters are removed rather than replaced: "a\tb" becomes "ab".
        if (c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        cleaned += c == '\\' ? '/' : c;
    }
    return cleaned;
}

struct Parts {
    std::string scheme; // lower case
    std::string authority;
    std::string path;
    std::string query;
    // Optional, so "x#" (an empty fragment) differs from "x" (none). The query, in contrast, keeps
    // its "?".
    std::optional<std::string> fragment;
};

// Splits an absolute hierarchical address ("scheme://authority/path?query#fragment").
std::optional<Parts> Split(std::string_view url)
{
    const size_t colon = url.find(':');
    // Without "//" right after the first colon the address is not hierarchical. When they are
    // found, colon + 3 lies within url.
    if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") {
        return std::nullopt;
    }
    Parts parts;
    parts.scheme = AsciiLowered(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    // The fragment is cut first, so a "?" after "#" belongs to the fragment. The query is cut
    // next, and then the first "/" ends the authority.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question));
        rest = rest.substr(0, question);
    }
    const size_t slash = rest.find('/');
    parts.authority = std::string(rest.substr(0, slash));
    parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (parts.scheme == "file" && EqualsIgnoringAsciiCase(parts.authority, "localhost")) {
        parts.authority.clear();
    }
    return parts;
}

} // namespace

std::string FileUrl(std::string_view absolutePath)
{
    std::string url = "file://";
    size_t from = 0;
    while (from <= absolutePath.size()) {
        size_t slash = absolutePath.find('/', from);
        if (slash == std::string_view::npos) {
            slash = absolutePath.size();
        }
        AppendEncodedSegment(url, absolutePath.substr(from, slash - from));
        if (slash < absolutePath.size()) {
            url += '/';
        }
        from = slash + 1;
    }
    return url;
}

std::string FolderUrl(std::string_view absoluteFolder)
{
    std::string url = FileUrl(absoluteFolder);
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

// A letter, then letters, digits, "+", "-" or "." up to a ':'. "c:/x" counts as having the scheme
// "c"; "./a:b" and text with no colon do not.
bool HasScheme(std::string_view reference)
{
    if (reference.empty() || !IsAsciiAlpha(reference[0])) {
        return false;
    }
    for (size_t k = 1; k < reference.size(); ++k) {
        const char c = reference[k];
        if (c == ':') {
            return true;
        }
        if (!IsAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

std::optional<ResolvedAddress> ResolveAddress(std::string_view baseUrl, std::string_view reference)
{
    const std::string cleaned = Cleaned(reference);
    if (cleaned.empty()) {
        return std::nullopt;
    }
    std::optional<Parts> parts;
    if (HasScheme(cleaned)) {
        parts = Split(cleaned);
        if (!parts) {
            return std::nullopt; // "data:", "mailto:": nothing to resolve
        }
    } else {
        // A relative reference needs a hierarchical base: against a "data:" base it resolves to
        // nothing.
        const std::optional<Parts> base = Split(baseUrl);
        if (!base) {
            return std::nullopt;
        }
        Parts ref;
        std::string_view rest = cleaned;
        const size_t hash = rest.find('#');
        if (hash != std::string_view::npos) {
            ref.fragment = std::string(rest.substr(hash + 1));
            rest = rest.substr(0, hash);
        }
        const size_t question = rest.find('?');
        if (question != std::string_view::npos) {
            ref.query = std::string(rest.substr(question));
            rest = rest.substr(0, question);
        }
        parts = *base;
        // Every relative form takes the reference's fragment. "#top" alone keeps the base's path
        // and query but replaces its fragment.
        parts->fragment = ref.fragment;
        if (rest.starts_with("//")) {
            // "//host/p" keeps only the base's scheme and is split whole, with its own query and
            // fragment.
            const std::optional<Parts> other = Split(base->scheme + ":" + cleaned);
            if (!other) {
                return std::nullopt;
            }
            parts = other;
        } else if (rest.starts_with("/")) {
            parts->path = std::string(rest);
            parts->query = ref.query;
        } else if (rest.empty()) {
            // "?q" alone replaces the base's query, while a lone "#f" keeps it.
            if (question != std::string_view::npos) {
                parts->query = ref.query;
            }
        } else {
            // Merges with the base path up to its last "/", which rfind always finds: base
            // "/a/b.html" and "c/d.png" give "/a/c/d.png".
            parts->path = base->path.substr(0, base->path.rfind('/') + 1) + std::string(rest);
            parts->query = ref.query;
        }
    }
    ResolvedAddress resolved;
    parts->path = WithoutDotSegments(parts->path, resolved.climbedOut);
    resolved.url = parts->scheme + "://" + parts->authority + parts->path + parts->query;
    resolved.isFile = parts->scheme == "file" && parts->authority.empty();
    if (resolved.isFile) {
        // Decoding happens after dot removal, so a "%2F" in a segment becomes a "/" in path.
        resolved.path = PercentDecoded(parts->path);
    }
    resolved.query = parts->query;
    resolved.fragment = parts->fragment;
    return resolved;
}

std::string RelativeAddress(std::string_view fromFolder, std::string_view toPath)
{
    const std::vector<std::string_view> from = Segments(fromFolder);
    const std::vector<std::string_view> to = Segments(toPath);
    // Example: folder "/site/pages" and file "/site/img/a b.png" share "site", so one "../" is
    // written and the result is "../img/a%20b.png".
    size_t common = 0;
    // "common + 1 < to.size()" keeps the file's last segment out of the shared part, so it is
    // always written: from "/a/b" to "/a/b" gives "../b".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) {
        ++common;
    }
    std::string address;
    for (size_t k = common; k < from.size(); ++k) {
        address += "../";
    }
    for (size_t k = common; k < to.size(); ++k) {
        AppendEncodedSegment(address, to[k]);
        if (k + 1 < to.size()) {
            address += '/';
        }
    }
    // A first segment with a colon would read as a scheme.
    const size_t colon = address.find(':');
    // "a:b/c.png" gets "./", but "x/a:b.png" does not. With no slash at all, find returns npos,
    // which counts as greater.
    if (colon != std::string::npos && address.find('/') > colon) {
        address = "./" + address;
    }
    return address;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        // Both digits are needed, so "%4" and "%zz" copy as written. A valid escape yields its
        // byte as it is, "%00" included.
        if (text[k] == '%' && k + 2 < text.size() && HexValue(text[k + 1]) >= 0 && HexValue(text[k + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2]));
            k += 2;
        } else {
            decoded += text[k];
        }
    }
    return decoded;
}

// Example: "a.png 1x, b.png 2x". The first address runs to the space, and " 1x," is copied up to
// and including the comma. Then " " is copied, "b.png" is rewritten, and " 2x" runs to the end.
std::string RewrittenSrcset(const std::string& value,
                            const std::function<std::optional<std::string>(const std::string&)>& rewrite)
{
    std::string out;
    size_t k = 0;
    while (k < value.size()) {
        // Separators before a candidate are copied unchanged; when only separators remain they are
        // copied and the loop stops.
        const size_t start = value.find_first_not_of(" \t\n\f\r,", k);
        out.append(value, k, (start == std::string::npos ? value.size() : start) - k);
        if (start == std::string::npos) {
            break;
        }
        size_t end = value.find_first_of(" \t\n\f\r", start);
        end = end == std::string::npos ? value.size() : end;
        std::string address = value.substr(start, end - start);
        std::string trailing;
        // Commas that close an address ("a.png,") are held back from rewrite and put back after
        // it. Such a comma already ends the candidate, so no descriptors are looked for.
        while (!address.empty() && address.back() == ',') {
            address.pop_back();
            trailing += ',';
        }
        const std::optional<std::string> rewritten = rewrite(address);
        out += rewritten ? *rewritten : address;
        out += trailing;
        size_t next = end;
        if (trailing.empty()) {
            // Otherwise the descriptors run to the next comma, which is copied with them. When
            // there is none, the rest of the value is copied.
            next = value.find(',', end);
            next = next == std::string::npos ? value.size() : next + 1;
            out.append(value, end, next - end);
        }
        k = next;
    }
    return out;
}

} // namespace tarvello::engine
