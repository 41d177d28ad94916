// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/entered_folders.h"

#include <sys/stat.h>

namespace tarvello {

bool EnteredFolders::Enter(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return true;
    }
    return entered_.emplace(info.st_dev, info.st_ino).second;
}

} // namespace tarvello
