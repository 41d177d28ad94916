// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarvello::join {

// What the user may ask of a join beyond appending every file's body: each is off by default, and with
// all of them off a join gives exactly the document a plain body-append gives.
struct JoinOptions {
    bool keepLook = false;        // "Keep Each File's Look"
    bool embed = false;           // "Embed Pictures and Styles"
    bool pageBreaks = false;      // "Start Each File on a New Page"
    bool tableOfContents = false; // "Table of Contents"

    bool operator==(const JoinOptions&) const = default;
};

// Whether the join is anything but the plain body-append.
inline bool AnyOptionOn(const JoinOptions& options)
{
    return options.keepLook || options.embed || options.pageBreaks || options.tableOfContents;
}

} // namespace tarvello::join
