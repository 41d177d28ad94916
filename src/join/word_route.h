#pragma once

#include <string>

namespace tarvello::join {

// Microsoft Word marks the HTML it saves with this element.
inline constexpr const char* WordMarker = "<meta name=ProgId content=Word.Document>";

// True when the file's text (as ReadWholeFile gives it) holds the Word marker anywhere, letter case
// ignored. False for a missing or empty file. Throws when the file cannot be read.
bool IsWordHtml(const std::string& path);

// The procedures through which a join drives the word processor: one copies a listed file to the clipboard,
// three paste it into the growing job file (the first, a middle and the last file). Each throws with a plain
// description when it fails.
class WordRoute {
public:
    virtual ~WordRoute() = default;
    virtual void WordCopyFile(const std::string& path) = 0;
    virtual void WordStartJoin(const std::string& jobFilePath) = 0;
    virtual void WordAppendMiddle(const std::string& jobFilePath) = 0;
    virtual void WordAppendLast(const std::string& jobFilePath) = 0;
};

} // namespace tarvello::join
