// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tarvello::testing {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the XXXXXX in the buffer in place, so after success `pattern` holds the
    // name of the folder it created.
    std::string pattern = (fs::temp_directory_path() / "tarvello-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // All errors go into `error` rather than exceptions, so the destructor does not throw. A
    // failed step ends the walk, but removal is still attempted.
    std::error_code error;
    // Folders a test made read-only must become writable again before they can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // is_directory follows links, so links to folders are skipped to avoid changing the modes
        // of folders outside this one.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const
{
    const fs::path file = fs::path(path_) / name;
    fs::create_directories(file.parent_path());
    // Binary mode writes the bytes exactly as given, with no newline translation.
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file.string();
}

std::string TempDir::MakeDir(const std::string& name) const
{
    const fs::path folder = fs::path(path_) / name;
    fs::create_directories(folder);
    return folder.string();
}

// For a missing file the stream yields no characters, so the result is an empty string, the same
// as for an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tarvello::testing
