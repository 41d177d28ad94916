#pragma once

#include "join/file_join.h"
#include "join/word_route.h"

#include <string>
#include <vector>

namespace tarvello::join {

// Whether a list is joined through the word processor, by the rule "Start Joining" follows: the files are
// scanned in order until one carries the Word marker; a file that cannot be read counts as carrying it.
bool TakesWordRoute(const std::vector<std::string>& paths);

// The Word-route job without windows, for the command line: every file copied and then pasted into the job
// file by the procedure its position calls for (the first starts the job, the last ends it, the others are
// appended), as "Start Joining" does. A procedure that fails does not stop the job; the failures are
// returned in order, each with the file it concerned. The joined document is the job file, which is missing
// when no start or append succeeded.
std::vector<JoinFailure> JoinThroughWord(const std::vector<std::string>& paths, WordRoute& word,
                                         const std::string& jobFilePath);

} // namespace tarvello::join
