// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of its life.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (making its folders) and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;
    std::string MakeDir(const std::string& name) const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);

} // namespace tarvello::testing
