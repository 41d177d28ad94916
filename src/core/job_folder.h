// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace tarvello {

// A folder of one job's own inside the temporary folder, made with a name nobody can guess and mode 0700,
// and removed with everything in it when the job ends. Two jobs that share the temporary folder, in one
// program or in two, never see each other's files, and nobody else can plant a file or a link in it.
class JobFolder {
public:
    // Throws std::runtime_error with the reason when the folder cannot be made.
    explicit JobFolder(const std::string& temporaryFolder);
    ~JobFolder();
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The job file of a join: "join.html" in the folder.
    std::string JobFilePath() const { return path_ + "/join.html"; }

private:
    std::string path_;
};

} // namespace tarvello
