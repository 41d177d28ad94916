// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/css_name_registry.h"

#include "core/ascii.h"

namespace tarvello::engine {

// The kind's digit comes before the name, so equal names of different kinds never share a key.
// Only font-family names are ASCII-lowercased, so "Arial" and "arial" are one family, while other
// kinds stay case-sensitive.
std::string CssNameRegistry::Key(CssNameKind kind, std::string_view name)
{
    std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
    for (const char c : name) {
        key += kind == CssNameKind::FontFamily ? AsciiLower(c) : c;
    }
    return key;
}

// Tries "name-part" first, then "name-part-2", "name-part-3" and so on until the key is free. With
// name "grid" and part 3, when "grid-3" is taken the result is "grid-3-2". The chosen name is then
// marked as taken.
std::string CssNameRegistry::FreshName(CssNameKind kind, std::string_view name, int partNumber)
{
    std::string candidate = std::string(name) + "-" + std::to_string(partNumber);
    for (int again = 2; taken_.count(Key(kind, candidate)) != 0; ++again) {
        candidate = std::string(name) + "-" + std::to_string(partNumber) + "-" + std::to_string(again);
    }
    taken_[Key(kind, candidate)] = partNumber;
    return candidate;
}

CssNameRegistry::Decision CssNameRegistry::Define(CssNameKind kind, std::string_view name, uint64_t fingerprint,
                                                  int partNumber)
{
    // Each variant under a key is one distinct definition, told apart by its fingerprint.
    std::vector<Variant>& variants = variants_[Key(kind, name)];
    for (const Variant& variant : variants) {
        if (variant.fingerprint == fingerprint) {
            // A definition seen before reuses its written name. It counts as defined already only
            // when another part defined it, so repeating it within the same part is kept.
            return {variant.name, variant.partNumber != partNumber};
        }
    }
    const std::string key = Key(kind, name);
    std::string written;
    // The first definition under a name keeps that name, and each later distinct one gets a fresh
    // name.
    if (taken_.count(key) == 0) {
        written = std::string(name);
        taken_[key] = partNumber;
    } else {
        written = FreshName(kind, name, partNumber);
    }
    variants.push_back({fingerprint, written, partNumber});
    return {written, false};
}

CssPartNames CssNameRegistry::Settle(const CssPartDefinitions& part, int partNumber)
{
    CssPartNames names;
    for (const auto& definition : part.definitions) {
        const Decision decision = Define(definition.kind, definition.name, definition.fingerprint, partNumber);
        if (decision.name != definition.name) {
            names.renames[definition.key] = decision.name;
        }
        if (decision.definedAlready) {
            // The part leaves out a definition that an earlier part already wrote.
            names.dropped.insert(definition.key);
        }
    }
    for (const std::string& layer : part.layers) {
        const std::string written = UseLayer(layer, partNumber);
        if (written != layer) {
            // Layer renames are keyed by the layer's own Key, while definition renames use the
            // definition's key.
            names.renames[Key(CssNameKind::Layer, layer)] = written;
        }
    }
    return names;
}

std::string CssNameRegistry::UseLayer(std::string_view name, int partNumber)
{
    std::vector<Variant>& variants = variants_[Key(CssNameKind::Layer, name)];
    for (const Variant& variant : variants) {
        // Layers are matched by part, not by fingerprint, so each part keeps one written name per
        // layer and a later part gets a fresh one.
        if (variant.partNumber == partNumber) {
            return variant.name;
        }
    }
    const std::string key = Key(CssNameKind::Layer, name);
    std::string written;
    if (taken_.count(key) == 0) {
        written = std::string(name);
        taken_[key] = partNumber;
    } else {
        written = FreshName(CssNameKind::Layer, name, partNumber);
    }
    variants.push_back({0, written, partNumber});
    return written;
}

} // namespace tarvello::engine
