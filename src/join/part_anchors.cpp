// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/part_anchors.h"

#include <algorithm>

namespace tarvello::join {

// Starts with "tarvello-" and, while any reserved id begins with the current prefix, tries
// "tarvello1-", "tarvello2-" and so on. With reserved {"tarvello-x", "tarvello1-y"} the result is
// "tarvello2-"; with none reserved it stays "tarvello-".
PartAnchors PartAnchors::Avoiding(const std::vector<std::string>& reservedIds)
{
    std::string prefix = std::string(Stem) + "-";
    for (int number = 1; std::any_of(reservedIds.begin(), reservedIds.end(),
                                     [&](const std::string& id) { return id.starts_with(prefix); });
         ++number) {
        prefix = std::string(Stem) + std::to_string(number) + "-";
    }
    return PartAnchors(prefix);
}

PartAnchors PartAnchors::WithKeptLookParts() const
{
    PartAnchors anchors = *this;
    // Only the part ids change; Heading and Contents keep the numbered prefix.
    anchors.partPrefix_ = std::string(Stem) + "-part-";
    return anchors;
}

// The position is appended as given, so Part(3) is partPrefix_ followed by "3".
std::string PartAnchors::Part(int position) const
{
    return partPrefix_ + std::to_string(position);
}

std::string PartAnchors::Heading(int position, int heading) const
{
    return prefix_ + "heading-" + std::to_string(position) + "-" + std::to_string(heading);
}

std::string PartAnchors::Contents() const
{
    return prefix_ + "contents";
}

} // namespace tarvello::join
