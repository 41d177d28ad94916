/*
 * Runs the word processor part of the command-line join: TakesWordRoute decides whether a list
 * needs it, and JoinThroughWord drives the copy-and-paste procedures. Attempt turns any exception
 * from a procedure into a failure for the file, so one failed call never stops the loop.
 */
#include "join/word_join.h"

#include <exception>
#include <functional>

namespace tarvello::join {
namespace {

void Attempt(std::vector<JoinFailure>& failures, const std::string& path, const std::function<void()>& procedure)
{
    try {
        procedure();
    } catch (const std::exception& failure) {
        failures.push_back({path, failure.what()});
    } catch (...) {
        failures.push_back({path, "The word processor failed."});
    }
}

} // namespace

bool TakesWordRoute(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        try {
            if (IsWordHtml(path)) {
                return true;
            }
        } catch (...) {
            return true;
        }
    }
    return false;
}

std::vector<JoinFailure> JoinThroughWord(const std::vector<std::string>& paths, WordRoute& word,
                                         const std::string& jobFilePath)
{
    std::vector<JoinFailure> failures;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        Attempt(failures, path, [&] { word.WordCopyFile(path); });
        // With three files the order is start, middle, last; a single file is only started, since
        // i == 0 is checked first.
        if (i == 0) {
            Attempt(failures, path, [&] { word.WordStartJoin(jobFilePath); });
        } else if (i + 1 == paths.size()) {
            Attempt(failures, path, [&] { word.WordAppendLast(jobFilePath); });
        } else {
            Attempt(failures, path, [&] { word.WordAppendMiddle(jobFilePath); });
        }
    }
    return failures;
}

} // namespace tarvello::join
