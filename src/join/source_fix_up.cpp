/*
 * Rewrites HTML text so each double-quoted src value loses a leading "about:". It makes one
 * forward scan that copies the text between matches into a new string.
 */
#include "join/source_fix_up.h"

#include <string_view>

namespace tarvello::join {
namespace {

// The pattern must be lower case. The text must be at least as long as the pattern; the caller
// checks this.
bool MatchesNoCase(std::string_view text, std::string_view pattern)
{
    for (size_t k = 0; k < pattern.size(); ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != pattern[k]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string SourceFixUp(const std::string& html)
{
    constexpr std::string_view Pattern = "src=\"about:";
    std::string out;
    out.reserve(html.size());
    const std::string_view text(html);
    size_t copied = 0;
    size_t at = 0;
    while (at + Pattern.size() <= text.size()) {
        const size_t candidate = text.find_first_of("sS", at);
        if (candidate == std::string_view::npos || candidate + Pattern.size() > text.size()) {
            break;
        }
        if (MatchesNoCase(text.substr(candidate, Pattern.size()), Pattern)) {
            out.append(text.substr(copied, candidate - copied));
            // Any letter case in the match becomes "src=\"", so SRC="about:x" turns into src="x".
            out.append("src=\"");
            // Scanning resumes after the match, so matches never overlap.
            at = candidate + Pattern.size();
            copied = at;
        } else {
            at = candidate + 1;
        }
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace tarvello::join
