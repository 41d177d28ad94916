// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/streaming_join.h"

#include "core/failure_report.h"
#include "core/handler_steps.h"
#include "core/job_folder.h"
#include "core/temporary_folder.h"
#include "engine/html_engine.h"
#include "engine/read_whole_file.h"
#include "join/browser_route.h"
#include "join/part_documents.h"
#include "join/word_procedures.h"
#include "join/word_route.h"
#include "platform/environment.h"
#include "word/document_engine_factory.h"
#include "word/in_process_clipboard.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tarvello::join {
namespace {

// A list that holds exactly the paths it was given.
class PathList final : public ListedFiles {
public:
    explicit PathList(const std::vector<std::string>& paths)
        : paths_(paths)
    {}
    int Count() const override { return static_cast<int>(paths_.size()); }
    const std::string& PathAt(int position) const override { return paths_.at(static_cast<size_t>(position - 1)); }
    void Append(const std::string& path) override { paths_.push_back(path); }
    void SetLocked(bool) override {}
    bool Locked() const override { return true; }

private:
    std::vector<std::string> paths_;
};

// Collects the failures of the job's steps, each with the file that was being joined.
class FailureList final : public FailureReporter {
public:
    void Report(const FailureReport& report) override { failures.push_back({currentPath, report.description}); }

    std::string currentPath;
    std::vector<JoinFailure> failures;
};

// The process's own environment variables, for the temporary folder.
class ProcessEnvironment final : public platform::Environment {
public:
    std::string ProgramFolder() override { return {}; }
    std::optional<std::string> Variable(const std::string& name) override
    {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
};

// The absolute folder the document will be shown from.
std::string DocumentFolder(const StreamingJoinSettings& settings)
{
    std::error_code error;
    return settings.documentFolder.empty()
               ? std::filesystem::current_path(error).string()
               : std::filesystem::absolute(settings.documentFolder, error).lexically_normal().string();
}

} // namespace

std::vector<JoinFailure> JoinFiles(const std::vector<std::string>& paths,
                                   const std::function<void(std::string_view)>& write,
                                   const StreamingJoinSettings& settings)
{
    PathList list(paths);
    FailureList reporter;
    auto progress = [&](int position, int) {
        reporter.currentPath = list.PathAt(position);
        if (settings.progress) {
            settings.progress(static_cast<size_t>(position), paths.size(), reporter.currentPath);
        }
    };
    HandlerSteps steps(reporter, "tarvello-join", "JoinFiles", FailurePolicy::ReportAndGoOn);
    // A scan that fails counts as finding the marker, as in the window, but is not a failure of its own:
    // the word processor then reports the file.
    HandlerSteps scan("tarvello-join", "ScanForWordMarker");
    if (ScanForWordMarker(
            scan, list, [] {}, engine::HtmlEngine::WorkersFor(settings.engine.jobs))) {
        // The job file lies in a folder of the job's own in the temporary folder the window uses; without
        // one the job cannot run at all, which the caller reports.
        ProcessEnvironment environment;
        const JobFolder folder(TemporaryFolder(environment));
        try {
            word::InProcessClipboard clipboard;
            word::DocumentEngineFactory factory(clipboard);
            WordProcedures word(factory, [] {});
            std::optional<PartDocuments> parts;
            if (settings.options.keepLook || settings.options.embed) {
                parts.emplace(list, settings.options, DocumentFolder(settings), settings.engine, [] {});
                for (const auto& [path, note] : parts->Notes()) {
                    reporter.failures.push_back({path, note});
                }
            }
            WordRouteContext route{steps,
                                   parts ? static_cast<const ListedFiles&>(*parts) : list,
                                   word,
                                   folder.JobFilePath(),
                                   progress,
                                   [] {},
                                   settings.options,
                                   parts ? &list : nullptr};
            RunWordRoute(route);
            reporter.currentPath.clear();
            if (std::filesystem::exists(route.jobFilePath)) {
                write(engine::ReadWholeFile(route.jobFilePath));
            }
        } catch (const std::exception& failure) {
            reporter.failures.push_back({std::string(), failure.what()});
        }
    } else {
        const std::string folder = DocumentFolder(settings);
        BrowserRouteContext route{steps,
                                  list,
                                  [] {},
                                  progress,
                                  write,
                                  [&] { reporter.currentPath.clear(); },
                                  [] {},
                                  settings.engine,
                                  settings.options,
                                  folder,
                                  [&](const std::string& path, const std::string& note) {
                                      reporter.failures.push_back({path, note});
                                  }};
        RunBrowserRoute(route);
    }
    return reporter.failures;
}

std::string JoinedDocumentText(const std::vector<std::string>& paths, std::vector<JoinFailure>* failures,
                               const StreamingJoinSettings& settings)
{
    std::string document;
    auto failed = JoinFiles(
        paths, [&](std::string_view piece) { document += piece; }, settings);
    if (failures != nullptr) {
        *failures = std::move(failed);
    }
    return document;
}

} // namespace tarvello::join
