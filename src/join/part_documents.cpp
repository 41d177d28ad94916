// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "join/part_documents.h"

#include "core/shared_procedures.h"
#include "join/part_job.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace tarvello::join {

// Makes a private temporary folder and writes each listed file's part there as an HTML file of its
// own. It then points that position of the list at the new file; positions whose writing failed
// keep the original path.
PartDocuments::PartDocuments(const ListedFiles& list, const JoinOptions& options, const std::string& documentFolder,
                             const engine::HtmlEngineSettings& engine, const std::function<void()>& doEvents)
{
    std::error_code error;
    // mkdtemp needs the trailing XXXXXX and replaces it in place, so after the call pattern holds
    // the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tarvello-parts-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot make a temporary folder for the parts: " +
                                 std::string(error ? error.message() : std::strerror(errno)) + ".");
    }
    folder_ = pattern;
    std::vector<std::string> listed;
    for (int i = 1; i <= list.Count(); ++i) {
        listed.push_back(list.PathAt(i));
    }
    // Starts as a copy of the listed paths, so a file whose part is not written stays in the list
    // as it is.
    paths_ = listed;
    PartJobSettings settings;
    settings.keepLook = options.keepLook;
    settings.embed = options.embed;
    settings.documentFolder = documentFolder;
    PartJob parts(listed, settings);
    // Only the join that keeps the look surveys every page before any part is written, so that
    // each part knows the other pages' names.
    if (options.keepLook) {
        parts.SurveyPages(engine, doEvents);
    }
    engine::HtmlEngine writer(listed,
                              engine::HtmlEngine::PrepareListedPage(
                                  [&](size_t index, const std::string& path, const engine::ParseLimits& limits) {
                                      return parts.Write(index, path, limits);
                                  }),
                              engine);
    for (size_t index = 0; index < listed.size(); ++index) {
        std::optional<std::string> part;
        // Waits for each page in list order, 40 ms at a time, running doEvents between waits so
        // the caller's event loop keeps turning.
        for (;;) {
            try {
                part = writer.Take(index, std::chrono::milliseconds(40));
            } catch (const std::exception&) {
                break; // the word processor reads the listed file itself, and reports it
            }
            if (part) {
                break;
            }
            doEvents();
        }
        // Notes are collected even when the part failed, so what the writing reported still
        // reaches Notes.
        for (std::string& note : parts.TakeNotes(index)) {
            notes_.emplace_back(listed[index], std::move(note));
        }
        if (!part) {
            continue;
        }
        const std::string path = folder_ + "/part" + std::to_string(index + 1) + ".html";
        // With the look kept, the wrapper rules go in the head so that the part's wrapper elements
        // display as blocks in this document too.
        std::string head = "<html><head><meta charset=\"utf-8\">";
        if (options.keepLook) {
            head += "<style>";
            head += PartJob::WrapperStyleSheet();
            head += "</style>";
        }
        WriteNewTextFile(path, head + "</head><body>" + *part + "</body></html>");
        paths_[index] = path;
    }
}

// Errors while removing the folder are ignored; the paths this list handed out stop existing here.
PartDocuments::~PartDocuments()
{
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

} // namespace tarvello::join
