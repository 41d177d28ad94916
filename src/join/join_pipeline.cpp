/*
 * Runs "Start Joining". It claims the running flag, locks the file list and scans for a Word-saved
 * file. It then sends the whole list through the Word route or hands it to the browser route.
 * Finally it loads the job file into the preview and deletes it. Each action runs as a numbered
 * step of one HandlerSteps set to report a failure and go on, so the steps after a failed one
 * still run.
 */
#include "join/join_pipeline.h"

#include "app/handler_steps.h"
#include "app/shared_procedures.h"
#include "app/temporary_folder.h"
#include "join/browser_route.h"
#include "join/read_whole_file.h"

#include <sys/stat.h>

namespace tarvello::join {
namespace {

using platform::MousePointer;

// The list may not change under a running job; it is unlocked again however the job ends.
class ListLock {
public:
    // Locking in the constructor and unlocking in the destructor means every return path releases
    // the list, the early "No files added." one included.
    explicit ListLock(FileList& list)
        : list_(list)
    {
        list_.SetLocked(true);
    }
    ~ListLock() { list_.SetLocked(false); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    FileList& list_;
};

// The directory lookup of the job file: an ordinary file of exactly that name.
bool JobFileFound(const std::string& path)
{
    // lstat is used rather than stat, so a symbolic link named join.html is not taken as the job
    // file. A directory of that name also fails S_ISREG.
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int Percent(int i, int count)
{
    // Truncates toward zero: item 1 of 3 gives 33 and item 3 of 3 gives 100. count must not be
    // zero.
    return static_cast<int>(static_cast<double>(i) / count * 100.0);
}

} // namespace

void StartJoining(MainWindowContext& context, JoinEngines& engines, JoinWindows& windows)
{
    // Returning here refuses the join while another long operation holds the running flag.
    OperationScope operation(context.running);
    if (!operation.Acquired()) {
        return;
    }
    FileList& list = context.fileList;
    // Declared after the operation scope, so the list is unlocked before the running flag is
    // released.
    ListLock lock(list);
    HandlerSteps steps(context.reporter, "Form1", "PushButton2_Click", FailurePolicy::ReportAndGoOn);
    auto busy = [&] { context.pointer.SetPointer(MousePointer::Busy); };

    int n = 0;
    // A failed count or an empty list shows the message and ends the handler.
    if (!steps.Test(100, [&] {
            n = list.Count();
            return n > 0;
        })) {
        steps.Run(202, [&] {
            context.platform.messageBox.Show("No files added.", platform::MessageButtons::Ok,
                                             platform::MessageIcon::None);
        });
        return;
    }

    std::string jobFile;
    bool wordFlag = false;
    steps.Run(102, [&] { jobFile = TemporaryFolder(context.platform.environment) + "/join.html"; });
    steps.Run(106, busy);
    steps.Run(108, [&] { wordFlag = false; });

    // The Word-marker scan stops at the first Word file.
    for (int i = 1, last = list.Count(); i <= last; ++i) { // 110, 120
        std::string path;
        steps.Run(112, [&] { context.platform.eventLoop.DoEvents(); });
        steps.Run(114, [&] { path = list.PathAt(i); });
        if (steps.Test(116, [&] { return IsWordHtml(path); })) {
            steps.Run(118, [&] { wordFlag = true; });
            break;
        }
    }

    if (steps.Test(122, [&] { return wordFlag; })) {
        // The first file starts the job file, the last appends the closing part, and every other
        // file appends in the middle. With one file only the start branch runs, because i == 1 is
        // tested first.
        for (int i = 1, last = list.Count(); i <= last; ++i) { // 124, 150
            std::string path;
            // Progress is set before each file is handled, so it shows 100 as the last file
            // begins.
            steps.Run(126, [&] { windows.SetProgress(Percent(i, list.Count())); });
            steps.Run(128, busy);
            steps.Run(130, [&] { path = list.PathAt(i); });
            steps.Run(132, busy);
            steps.Run(134, [&] { engines.word.WordCopyFile(path); });
            steps.Run(136, busy);
            if (steps.Test(138, [&] { return i == 1; })) {
                steps.Run(140, [&] { engines.word.WordStartJoin(jobFile); });
            } else if (steps.Test(142, [&] { return i == list.Count(); })) {
                steps.Run(144, [&] { engines.word.WordAppendLast(jobFile); });
            } else {
                steps.Run(146, [&] { engines.word.WordAppendMiddle(jobFile); });
            }
            steps.Run(148, busy);
        }
    } else {
        // The browser route gets the list and window actions as callbacks, and this steps object,
        // so its failures are reported under the same handler.
        BrowserRouteContext route{steps,
                                  engines.webBrowser1,
                                  engines.webBrowser2,
                                  [&] { return list.Count(); },
                                  [&](int i) { return list.PathAt(i); },
                                  [&] { context.platform.eventLoop.DoEvents(); },
                                  [&](int percent) { windows.SetProgress(percent); },
                                  jobFile};
        RunBrowserRoute(route);
    }

    // The preview is filled only when a regular job file exists. Otherwise only the pointer and
    // progress are reset.
    if (steps.Test(184, [&] { return JobFileFound(jobFile); })) {
        std::string joinResult;
        steps.Run(186, [&] { joinResult = ReadWholeFile(jobFile); });
        steps.Run(188, [&] { windows.SetText3(joinResult); });
        // Text2 takes Text3 as the window holds it, not joinResult directly.
        steps.Run(190, [&] { windows.SetText2(windows.Text3()); });
        steps.Run(192, [&] { windows.ShowPreviewWindow(); });
        steps.Run(194, [&] { windows.HideMainWindow(); });
        // Deleted only after its text is in the preview window.
        steps.Run(196, [&] { DeleteFiles(jobFile); });
    }
    steps.Run(198, [&] { context.pointer.SetPointer(MousePointer::Default); });
    steps.Run(200, [&] { windows.SetProgress(0); });
}

} // namespace tarvello::join
