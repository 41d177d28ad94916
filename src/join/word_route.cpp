#include "join/word_route.h"

#include "join/read_whole_file.h"

#include <algorithm>
#include <string_view>

namespace tarvello::join {
namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsWordHtml(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    const std::string_view marker(WordMarker);
    const auto found = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                                   [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return found != text.end();
}

} // namespace tarvello::join
