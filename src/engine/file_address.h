// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::engine {

// The address of a local file as a browser forms it: "file://" and the absolute path, percent-encoded
// where an address needs it.
std::string FileUrl(std::string_view absolutePath);

// The address of a folder, ending in "/", against which the relative addresses of a document shown from
// that folder are resolved.
std::string FolderUrl(std::string_view absoluteFolder);

// True when the reference names its scheme ("http:", "data:", "file:"...).
bool HasScheme(std::string_view reference);

// A reference resolved against a base address as browsers resolve it (hierarchical schemes only: a
// base such as "data:" or "mailto:" resolves nothing).
struct ResolvedAddress {
    std::string url;                     // absolute, without the fragment
    bool isFile = false;                 // a file: address on this machine
    std::string path;                    // for a file: its path, percent-decoded
    std::string query;                   // "?..." or empty
    std::optional<std::string> fragment; // after "#", as written (not decoded)
    bool climbedOut = false;             // ".." segments reached above the root and were dropped there
};

// Nothing for an empty reference and for one that needs a base the given base cannot be.
std::optional<ResolvedAddress> ResolveAddress(std::string_view baseUrl, std::string_view reference);

// The relative address that leads from a folder to a file, both absolute paths ("../img/a%20b.png").
std::string RelativeAddress(std::string_view fromFolder, std::string_view toPath);

// Percent-decodes an address's path or fragment; malformed escapes stay as they are.
std::string PercentDecoded(std::string_view text);

// A srcset value with each candidate's address replaced by what rewrite gives for it (nullopt keeps it);
// the descriptors, separators and white space stay as they were. Candidates are separated by commas that
// follow white space or an address's end; an address runs to the next white space.
std::string RewrittenSrcset(const std::string& value,
                            const std::function<std::optional<std::string>(const std::string&)>& rewrite);

} // namespace tarvello::engine
