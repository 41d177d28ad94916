// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello {

// The ordered list of input files as handlers outside the list's own library use it: the adding handlers
// append to it, a join reads it and keeps it from changing while it runs. Positions count from 1.
class ListedFiles {
public:
    virtual ~ListedFiles() = default;
    virtual int Count() const = 0;
    // Throws std::out_of_range for a position that does not exist.
    virtual const std::string& PathAt(int position) const = 0;
    // Throws while the list is locked.
    virtual void Append(const std::string& path) = 0;
    // While locked every change throws with a plain description.
    virtual void SetLocked(bool locked) = 0;
    virtual bool Locked() const = 0;
};

} // namespace tarvello
