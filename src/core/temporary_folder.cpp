// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/temporary_folder.h"

#include "platform/environment.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello {

std::string TemporaryFolder(platform::Environment& environment)
{
    // TEMP is used as given, without the ownership and mode checks below.
    if (auto temp = environment.Variable("TEMP"); temp && !temp->empty()) {
        return *temp;
    }
    std::string base = "/tmp";
    if (auto tmpdir = environment.Variable("TMPDIR"); tmpdir && !tmpdir->empty()) {
        base = *tmpdir;
    }
    // "/tmp/" becomes "/tmp", but a lone "/" stays.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string folder = base + "/tarvello-" + std::to_string(::getuid());
    // An existing folder is accepted here; the lstat check below decides whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::runtime_error("Cannot make the temporary folder \"" + folder + "\": " + std::strerror(errno) + ".");
    }
    struct stat info {};
    // lstat does not follow links, so a link fails S_ISDIR; any group or other permission bit also
    // rejects the folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0077) != 0) {
        throw std::runtime_error("The temporary folder \"" + folder +
                                 "\" is not a private folder of this user; set TEMP to a folder of your own.");
    }
    return folder;
}

} // namespace tarvello
