// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::join {

// The ids a joined document adds so that a table of contents can link to each file's part and to its
// headings: "tarvello-part-3" for the part of the third file (the name the parts of a join that keeps each
// file's look have too), "tarvello-heading-3-2" for its second listed heading, "tarvello-contents" for the
// table itself. When an input already has an id that begins with "tarvello-", the stem takes a number
// ("tarvello1-part-3", ...) until no input id begins with it, so an added id never names an element of the
// inputs.
class PartAnchors {
public:
    // What every anchor begins with; ids of the inputs that begin with it are the ones to avoid.
    static constexpr std::string_view Stem = "tarvello";

    // Anchors that no id in `reservedIds` (the inputs' ids that begin with Stem) begins with.
    static PartAnchors Avoiding(const std::vector<std::string>& reservedIds);

    // The same anchors, except that a part's is the id of the wrapper a join that keeps each file's look
    // gives it: "tarvello-part-3" whatever the stem (that join renames any id of an input that has the name).
    PartAnchors WithKeptLookParts() const;

    std::string Part(int position) const;                 // position from 1, in list order
    std::string Heading(int position, int heading) const; // heading from 1, in the file's order
    std::string Contents() const;

private:
    explicit PartAnchors(std::string prefix)
        : prefix_(std::move(prefix))
        , partPrefix_(prefix_ + "part-")
    {}

    std::string prefix_;
    std::string partPrefix_;
};

} // namespace tarvello::join
