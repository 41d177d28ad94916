// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/main_window_context.h"
#include "core/running_operation.h"
#include "filelist/file_list.h"
#include "join/start_joining.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tarvello::testing {

class FakeJoinWindows final : public join::JoinWindows {
public:
    void SetProgress(int percent) override { progress.push_back(percent); }
    void SetText3(std::string value) override { text3 = std::move(value); }
    const std::string& Text3() override { return text3; }
    void SetText2(const std::string& value) override { text2 = value; }
    void ShowPreviewWindow() override { ++previewShown; }
    void HideMainWindow() override { ++mainHidden; }

    std::vector<int> progress;
    std::string text3, text2;
    int previewShown = 0;
    int mainHidden = 0;
};

// "Start Joining" over a list of files, with a temporary folder as TEMP, scripted windows and the given
// Word route.
class WordJob {
public:
    WordJob() { fakes.environment.variables["TEMP"] = temp.Path(); }

    // True when the job left nothing in the temporary folder.
    bool TemporaryFolderEmpty() const { return std::filesystem::is_empty(temp.Path()); }

    void Run(const std::vector<std::string>& paths, join::WordRoute& word)
    {
        for (const std::string& path : paths) {
            fileList.Append(path);
        }
        MainWindowContext context{fileList, fakes.platform, reporter, pointer, running};
        join::StartJoining(context, word, windows, {});
    }

    TempDir temp;
    TempDir files;
    FakePlatform fakes;
    RecordingReporter reporter;
    FakePointer pointer;
    RunningOperation running;
    FileList fileList;
    FakeJoinWindows windows;
};

} // namespace tarvello::testing
