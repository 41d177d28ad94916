// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/job_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tarvello {

JobFolder::JobFolder(const std::string& temporaryFolder)
{
    std::string base = temporaryFolder;
    // Trailing slashes are trimmed, but a lone "/" is kept. So "/tmp/" gives
    // "/tmp/tarvello-job-XXXXXX".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string pattern = base + "/tarvello-job-XXXXXX";
    // mkdtemp fills in the six X's within pattern's own buffer, so pattern holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot make a folder for the job in the temporary folder \"" + temporaryFolder +
                                 "\": " + std::strerror(errno) + ".");
    }
    path_ = pattern;
}

JobFolder::~JobFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::filesystem::remove_all(path_, error);
}

} // namespace tarvello
