// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/part_plan.h"

#include "core/ascii.h"

#include <filesystem>
#include <unordered_set>

namespace tarvello::join {

// try_emplace keeps the earliest index when two list entries share a path key, so PartOf returns
// the first matching part. Every anchor id is put into taken_ before any survey arrives, so a page
// id that equals an anchor is renamed in Add.
PartPlan::PartPlan(std::vector<std::string> paths)
    : paths_(std::move(paths))
{
    for (size_t k = 0; k < paths_.size(); ++k) {
        partOfPath_.try_emplace(PathKey(paths_[k]), k);
        taken_.insert(AnchorId(k));
    }
}

// Index 0 gives "tarvello-part-1".
std::string PartPlan::AnchorId(size_t index)
{
    return "tarvello-part-" + std::to_string(index + 1);
}

std::string PartPlan::PathKey(const std::string& path)
{
    // Most paths asked about come resolved already: absolute, without dot segments or doubled slashes.
    // Those are their own key, and building a path object for each link of every page is left out.
    const bool normal = path.starts_with('/') && path.find("//") == std::string::npos &&
                        path.find("/./") == std::string::npos && path.find("/../") == std::string::npos &&
                        !path.ends_with("/.") && !path.ends_with("/..");
    if (normal) {
        return path;
    }
    // If absolute() fails, the path is normalized as given. For example, "a/./b/../c" becomes
    // "a/c" rather than an absolute key.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// For id "intro" in index 2, the stem is "intro-3". If that is taken, "intro-3-2", "intro-3-3" and
// so on are tried. The result is not reserved here; Add inserts it into taken_.
std::string PartPlan::FreshId(const std::string& id, size_t index) const
{
    const std::string stem = id + "-" + std::to_string(index + 1);
    std::string candidate = stem;
    for (int again = 2; taken_.count(candidate) != 0; ++again) {
        candidate = stem + "-" + std::to_string(again);
    }
    return candidate;
}

void PartPlan::Add(const PageSurvey* survey)
{
    // The part's index is its position in parts_, so surveys must be added in list order. A null
    // survey still takes its slot, left unsurveyed.
    const size_t index = parts_.size();
    Part& part = parts_.emplace_back();
    if (survey == nullptr) {
        return;
    }
    part.surveyed = true;
    part.mode = survey->mode;
    part.base = survey->base;
    part.encoding = survey->encoding;
    if (!modeKnown_) {
        mode_ = survey->mode;
        modeKnown_ = true;
    }
    if (!survey->rootId.empty()) {
        // The root id is already in idRenames, so the names loop skips it.
        part.idRenames[survey->rootId] = AnchorId(index);
    }
    // A page's own repeated ids stay repeated; only those an earlier part (or an anchor) has are renamed.
    std::unordered_set<std::string> added;
    for (const std::string& name : survey->names) {
        if (name.empty() || part.idRenames.count(name) != 0) {
            continue;
        }
        part.hasTop = part.hasTop || EqualsIgnoringAsciiCase(name, "top");
        // added holds names this page claimed first, so the page's own repeats keep them. For
        // example, part 0 names "a", and part 1 names "a" twice. Part 1's first "a" maps to "a-2"
        // (or a suffixed form of it), and its second "a" is skipped because it is already renamed.
        if (taken_.count(name) != 0 && added.count(name) == 0) {
            const std::string fresh = FreshId(name, index);
            part.idRenames[name] = fresh;
            taken_.insert(fresh);
        } else if (taken_.insert(name).second) {
            added.insert(name);
        }
    }
    // Part numbers passed to the registry count from 1.
    part.css = registry_.Settle(survey->css, static_cast<int>(index + 1));
}

std::optional<size_t> PartPlan::PartOf(const std::string& path) const
{
    const auto found = partOfPath_.find(PathKey(path));
    if (found == partOfPath_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string PartPlan::Target(size_t index, const std::string& fragment) const
{
    // at() throws for an index not yet added.
    const Part& part = parts_.at(index);
    if (fragment.empty() || (EqualsIgnoringAsciiCase(fragment, "top") && !part.hasTop)) {
        return AnchorId(index);
    }
    const auto renamed = part.idRenames.find(fragment);
    return renamed == part.idRenames.end() ? fragment : renamed->second;
}

} // namespace tarvello::join
