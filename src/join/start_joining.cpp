// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/start_joining.h"

#include "core/handler_steps.h"
#include "core/job_folder.h"
#include "core/paced_event_turns.h"
#include "core/shared_procedures.h"
#include "core/temporary_folder.h"
#include "core/while_events_turn.h"
#include "engine/html_engine.h"
#include "engine/read_whole_file.h"
#include "join/browser_route.h"
#include "join/part_documents.h"

#include <optional>
#include <stdexcept>

#include <optional>
#include <sys/stat.h>

namespace tarvello::join {
namespace {

using platform::MousePointer;

// The list may not change under a running job; it is unlocked again however the job ends.
class ListLock {
public:
    explicit ListLock(ListedFiles& list)
        : list_(list)
    {
        list_.SetLocked(true);
    }
    ~ListLock() { list_.SetLocked(false); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    ListedFiles& list_;
};

// The directory lookup of the job file: an ordinary file of exactly that name.
bool JobFileFound(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void StartJoining(MainWindowContext& context, WordRoute& word, JoinWindows& windows, const JoinOptions& options,
                  const engine::HtmlEngineSettings& engineSettings)
{
    OperationScope operation(context.running);
    if (!operation.Acquired()) {
        return;
    }
    ListedFiles& list = context.fileList;
    ListLock lock(list);
    HandlerSteps steps(context.reporter, "Form1", "PushButton2_Click", FailurePolicy::ReportAndGoOn);
    auto busy = [&] { context.pointer.SetPointer(MousePointer::Busy); };
    // The window repaints and answers input every few milliseconds while the job runs, however many files
    // ask it to.
    PacedEventTurns pacedTurns([&] { context.platform.eventLoop.DoEvents(); }, std::chrono::milliseconds(8));
    auto doEvents = [&] { pacedTurns(); };
    auto progress = [&](int, int percent) { windows.SetProgress(percent); };

    if (!steps.Test(100, [&] { return list.Count() > 0; })) {
        steps.Run(202, [&] {
            context.platform.messageBox.Show("No files added.", platform::MessageButtons::Ok,
                                             platform::MessageIcon::None);
        });
        return;
    }

    // The job file "join.html" lies in a folder of this job's own, so that jobs of other windows or programs
    // that share the temporary folder can neither overwrite it nor have it read back as theirs.
    std::optional<JobFolder> jobFolder;
    std::string jobFile;
    std::string documentFolder;
    steps.Run(102, [&] {
        documentFolder = TemporaryFolder(context.platform.environment);
        jobFolder.emplace(documentFolder);
        jobFile = jobFolder->JobFilePath();
    });
    steps.Run(106, busy);
    // The browser route's document, and whether the job file holds all of it.
    std::string document;
    bool documentWritten = false;
    const bool wordFlag = ScanForWordMarker(steps, list, doEvents, engine::HtmlEngine::WorkersFor(engineSettings.jobs));
    if (steps.Test(122, [&] { return wordFlag; })) {
        // With the options, the word processor joins each file written as a part of its own.
        std::optional<PartDocuments> parts;
        if (options.keepLook || options.embed) {
            steps.Run(124, [&] { parts.emplace(list, options, documentFolder, engineSettings, doEvents); });
        }
        WordRouteContext route{steps,    parts ? static_cast<const ListedFiles&>(*parts) : list,
                               word,     jobFile,
                               progress, busy,
                               options,  parts ? &list : nullptr};
        RunWordRoute(route);
        if (parts && !parts->Notes().empty()) {
            steps.Run(148, [&] {
                std::string text;
                for (const auto& [path, note] : parts->Notes()) {
                    text += text.empty() ? "" : "\n";
                    text += path;
                    text += ": ";
                    text += note;
                }
                throw std::runtime_error(text);
            });
        }
    } else {
        BrowserRouteContext route{steps,
                                  list,
                                  doEvents,
                                  progress,
                                  [&](std::string_view piece) { document += piece; },
                                  [&] { WriteTextFile(jobFile, std::string()); },
                                  [&] {
                                      RunWhileEventsTurn(doEvents, [&] { WriteTextFile(jobFile, document); });
                                      documentWritten = true;
                                  },
                                  engineSettings,
                                  options,
                                  // The preview shows the document from the temporary folder; saving
                                  // rewrites its addresses for where it is saved.
                                  documentFolder,
                                  {}};
        RunBrowserRoute(route);
    }

    if (steps.Test(184, [&] { return JobFileFound(jobFile); })) {
        std::string joinResult;
        // A job file the browser route has just written whole is not read back: its text is taken from
        // the document in memory, as reading it would give it.
        steps.Run(186, [&] {
            joinResult = RunWhileEventsTurn(doEvents, [&] {
                return documentWritten ? engine::FileTextOf(std::move(document)) : engine::ReadWholeFile(jobFile);
            });
        });
        steps.Run(188, [&] { windows.SetText3(std::move(joinResult)); });
        steps.Run(190, [&] {
            windows.SetText2(windows.Text3());
            windows.SetDocumentFolder(options.keepLook ? documentFolder : std::string());
        });
        steps.Run(192, [&] { windows.ShowPreviewWindow(); });
        steps.Run(194, [&] { windows.HideMainWindow(); });
        steps.Run(196, [&] { DeleteFiles(jobFile); });
    }
    steps.Run(198, [&] { context.pointer.SetPointer(MousePointer::Default); });
    steps.Run(200, [&] { windows.SetProgress(0); });
}

} // namespace tarvello::join
