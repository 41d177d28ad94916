// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/css_name_registry.h"
#include "engine/css_sheet_cache.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello::engine {

// The elements that stand for a part's <html> and <body> in a joined document. They are not <div>s, so
// that a part's "div p" or "div > p" can never reach through them.
inline constexpr std::string_view PartRootTag = "tarvello-html";
inline constexpr std::string_view PartBodyTag = "tarvello-body";

// What an address in a style sheet leads to.
enum class CssAddressUse { Image, Font, StyleSheet };

struct CssAddress {
    std::string_view url;  // escapes resolved
    std::string_view base; // the base of the sheet it stands in
    CssAddressUse use = CssAddressUse::Image;
};

// One style sheet of a part.
struct CssSheet {
    std::string_view text;  // decoded
    std::string_view base;  // what its relative addresses are resolved against (handed back in CssAddress)
    std::string identity;   // the same for the same file: @import loops are found by it
    std::string_view media; // a media query list the whole sheet applies under; empty for all media
};

// A sheet that an @import brings in.
struct CssImportedSheet {
    std::string text;
    std::string base;
    std::string identity;
};

struct CssRewriteSettings {
    // The id of the part's outer wrapper (a PartRootTag element), inside which its sheets apply. Empty:
    // selectors stay as they are, and only addresses and ids are rewritten.
    std::string anchorId;
    // Ids of the part that the document knows by another name: "#x" in selectors, "url(#x)" and [id=x].
    std::unordered_map<std::string, std::string> idRenames;
    // The address to write instead of one in a sheet (relative to where the document is shown, or a
    // data: address); nothing keeps it as it is. Addresses of the form "#x" never come here.
    std::function<std::optional<std::string>(const CssAddress&)> rewriteAddress;
    // The sheet an @import names, or nothing when it cannot be read (the function says why).
    std::function<std::optional<CssImportedSheet>(const CssAddress&)> loadImport;
    // A problem of a sheet that the rewriting worked around, in words for the user.
    std::function<void(const std::string&)> report;
    // Sheets already read for other parts of the document; the rewriter keeps its own when none is given.
    CssSheetCache* cache = nullptr;
    size_t maxImportDepth = 16;
    size_t maxImports = 256; // per part: a sheet may import another several times, and so on down
};

// Rewrites the style sheets and style attributes of one part of a joined document so that they apply to
// that part only, as they applied to their own page:
//  - every selector is confined to the part's wrapper without changing its specificity: the first
//    compound of each complex selector gets ":where(#anchor,#anchor *)"; "html" and "body" become the
//    wrapper elements and ":root" the outer wrapper ("[id]:where(tarvello-html)", the same specificity);
//  - renamed ids follow in "#x", [id=x] and url(#x); other addresses go through rewriteAddress;
//  - @import rules are replaced by the sheets they import (each rewritten against its own base, under
//    its layer(), supports() and media conditions), which come first in the result as separate sheets;
//  - font families of @font-face, @keyframes, @counter-style, @property and cascade layer names are
//    settled with the document's other parts (CssNameRegistry), renamed where needed with every use.
// Use: Scan every sheet of the part in order, SettleNames once, then RewriteSheet each sheet and
// RewriteDeclarations each style attribute. Any input is accepted: what browsers would ignore stays
// for them to ignore, constructs left open at the end are closed, and the time taken is linear.
class CssRewriter {
public:
    explicit CssRewriter(CssRewriteSettings settings);
    ~CssRewriter();
    CssRewriter(const CssRewriter&) = delete;
    CssRewriter& operator=(const CssRewriter&) = delete;

    // First pass: notes the names the sheet (and what it imports) defines.
    void Scan(const CssSheet& sheet);

    // Decides the part's names against those of the document's earlier parts.
    void SettleNames(CssNameRegistry& registry, int partNumber);

    // What the scans found, to settle elsewhere (CssNameRegistry::Settle), and the names as settled there,
    // for a rewriter that did not scan.
    CssPartDefinitions Definitions() const;
    void UseNames(CssPartNames names);

    // The sheet rewritten: the sheets its @import rules bring in, in order, then the sheet itself. Each
    // is a text that may stand in a <style> element ("</style" never occurs in it).
    std::vector<std::string> RewriteSheet(const CssSheet& sheet);

    // The text of a style attribute rewritten.
    std::string RewriteDeclarations(std::string_view declarations, std::string_view base);

    // A comma-separated list of font families (as <font face> holds) with the part's renamed families.
    std::string RewriteFontFamilies(std::string_view families) const;

    // ":where(#anchor,#anchor *)", the selector text that confines a compound to the part.
    const std::string& Confinement() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace tarvello::engine
