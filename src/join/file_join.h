#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::join {

// A file that contributed nothing to a join, and why.
struct JoinFailure {
    std::string path;
    std::string reason;
};

struct FileJoinOptions {
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60); // per file, for its load and its append
    // Called as file i (1-based) of count is begun.
    std::function<void(size_t i, size_t count, const std::string& path)> progress;
};

// The browser-route job without controls or threads, for the command line: the blank document with every
// file's body content appended in order, with the "about:" src prefixes removed, exactly as the browser
// route's job file gets it. The document is handed to write in pieces as it is made, so memory stays
// bounded by the largest file, not the total. Files that cannot be loaded contribute nothing and are
// returned with the reason.
std::vector<JoinFailure> JoinFiles(const std::vector<std::string>& paths,
                                   const std::function<void(std::string_view)>& write,
                                   const FileJoinOptions& options = {});

// The whole joined document of the files in one text (for callers that want it whole); failures, when
// given, receives the files that contributed nothing.
std::string JoinedDocument(const std::vector<std::string>& paths, std::vector<JoinFailure>* failures = nullptr,
                           const FileJoinOptions& options = {});

// The same job over page contents held in memory (each as the bytes of a file); the whole document.
std::string JoinPages(const std::vector<std::string_view>& pages,
                      std::chrono::milliseconds timeLimit = std::chrono::seconds(60));

} // namespace tarvello::join
