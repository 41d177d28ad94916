// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/css_name_registry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvello::engine {

// The style sheets of a joined document's parts, read and rewritten once for all the parts that share
// them: the pages of a manual carry the same few sheets, and a sheet rewritten for one part differs from
// the same sheet rewritten for another only in the part's anchor (or where the parts rename differently).
// Keeps at most byteLimit bytes of rewritten text; beyond that, sheets are rewritten for each part. Parts
// may be rewritten on several threads at once.
class CssSheetCache {
public:
    static constexpr size_t DefaultByteLimit = size_t{64} << 20;

    explicit CssSheetCache(size_t byteLimit = DefaultByteLimit)
        : byteLimit_(byteLimit)
    {}

    // What the first pass learns of one sheet with what it imports.
    struct Entry {
        struct Definition {
            std::string key; // as CssNameRegistry::Key gives it
            CssNameKind kind = CssNameKind::FontFamily;
            std::string name;
            uint64_t ruleHash = 0;
        };
        std::vector<Definition> definitions;   // in the order of the rules
        std::vector<std::string> layers;       // layer names used, first use first
        std::unordered_set<std::string> ids;   // ids the sheet refers to
        std::unordered_set<std::string> names; // registry keys the sheet defines or refers to
        // The rewritten texts, by the renames that touch the sheet; a NUL byte stands where the part's
        // confinement goes (prepared CSS never holds one).
        mutable std::map<std::string, std::vector<std::string>> rewritten; // guarded by the cache's lock
    };

    // The entry of a sheet by its text, base, identity and media; null when it was never read.
    const Entry* Find(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : found->second.get();
    }

    // Keeps what the first pass learnt of a sheet; when another thread kept it first, that one stays.
    const Entry& Add(const std::string& key, std::unique_ptr<Entry> entry)
    {
        std::lock_guard lock(mutex_);
        auto& kept = entries_[key];
        if (kept == nullptr) {
            kept = std::move(entry);
        }
        return *kept;
    }

    // The sheet rewritten under those renames for an earlier part, if it was kept.
    std::optional<std::vector<std::string>> Rewritten(const Entry& entry, const std::string& renames)
    {
        std::lock_guard lock(mutex_);
        const auto found = entry.rewritten.find(renames);
        if (found == entry.rewritten.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    // Keeps a rewritten text when the limit allows.
    void Keep(const Entry& entry, const std::string& renames, const std::vector<std::string>& texts)
    {
        size_t size = renames.size();
        for (const std::string& text : texts) {
            size += text.size();
        }
        std::lock_guard lock(mutex_);
        if (kept_ + size > byteLimit_ || entry.rewritten.count(renames) != 0) {
            return;
        }
        kept_ += size;
        entry.rewritten[renames] = texts;
    }

private:
    std::mutex mutex_;
    size_t byteLimit_;
    size_t kept_ = 0;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

} // namespace tarvello::engine
