// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvello::engine {

// Names that CSS keeps for a whole document, whichever style sheet defines them.
enum class CssNameKind { FontFamily, Keyframes, CounterStyle, CustomProperty, Layer };

// The document-wide names that one part's style sheets define, each with a fingerprint of its definition
// (the texts of the rules that define it, where they stand), and the cascade layers they use.
struct CssPartDefinitions {
    struct Definition {
        std::string key; // CssNameRegistry::Key of the name
        CssNameKind kind = CssNameKind::FontFamily;
        std::string name;
        uint64_t fingerprint = 0;
    };
    std::vector<Definition> definitions;
    std::vector<std::string> layers;
};

// How one part writes the document-wide names its sheets use, as settled against the earlier parts.
struct CssPartNames {
    std::unordered_map<std::string, std::string> renames; // CssNameRegistry::Key of the name -> name written
    std::unordered_set<std::string> dropped;              // keys whose definitions an earlier part makes the same way
};

// The document-wide names of a joined document's parts. A name keeps its spelling in the first part
// that defines it; a later part that defines it the same way shares it (and need not define it again);
// a later part that defines it differently gets a name of its own, so that neither part's text takes
// the other's fonts, animations or counters. Cascade layers order a part's rules among themselves, so a
// layer name that an earlier part uses is always renamed. Font family names are matched ignoring ASCII
// letter case, as CSS matches them; the others exactly.
class CssNameRegistry {
public:
    struct Decision {
        std::string name;            // the name the part writes
        bool definedAlready = false; // an earlier part defines it the same way
    };

    // Part partNumber (1-based) defines name; fingerprint identifies the definition's text.
    Decision Define(CssNameKind kind, std::string_view name, uint64_t fingerprint, int partNumber);

    // The name that part partNumber writes for a cascade layer it uses.
    std::string UseLayer(std::string_view name, int partNumber);

    // Settles all of one part's names at once.
    CssPartNames Settle(const CssPartDefinitions& part, int partNumber);

    // The key under which a name of that kind is compared.
    static std::string Key(CssNameKind kind, std::string_view name);

private:
    struct Variant {
        uint64_t fingerprint = 0;
        std::string name;
        int partNumber = 0;
    };

    std::string FreshName(CssNameKind kind, std::string_view name, int partNumber);

    std::map<std::string, std::vector<Variant>> variants_; // by kind and key of the name as written
    std::map<std::string, int> taken_;                     // every name in use, by kind and key
};

} // namespace tarvello::engine
