// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/source_fix_up.h"

#include "core/ascii.h"

#include <algorithm>

namespace tarvello::engine {
namespace {

constexpr std::string_view Pattern = "src=\"about:";
// Characters of a piece that may still be the start of a match completed by the next piece.
constexpr size_t Keep = Pattern.size() - 1;

// Where the pattern first starts in text at or after `at`, letter case ignored; npos when nowhere.
size_t FindPattern(std::string_view text, size_t at)
{
    return FindIgnoringAsciiCase(text, Pattern, at);
}

} // namespace

SourceFixUp::SourceFixUp(std::function<void(std::string_view)> write)
    : write_(std::move(write))
{}

void SourceFixUp::Add(std::string_view piece)
{
    if (pending_.size() + piece.size() <= 2 * Keep + 1) {
        pending_ += piece;
        if (pending_.size() > Keep) {
            pending_.erase(0, Send(pending_, pending_.size() - Keep));
        }
        return;
    }
    // The few characters left from the last piece are sent first, with a match that the piece completes;
    // the piece itself is scanned in place rather than copied.
    size_t from = 0;
    if (!pending_.empty()) {
        const std::string joint = pending_ + std::string(piece.substr(0, Keep));
        from = Send(joint, pending_.size()) - pending_.size();
        pending_.clear();
    }
    const std::string_view rest = piece.substr(from);
    const size_t sent = rest.size() > Keep ? Send(rest, rest.size() - Keep) : 0;
    pending_.assign(rest.substr(sent));
}

void SourceFixUp::Finish()
{
    pending_.erase(0, Send(pending_, pending_.size()));
}

size_t SourceFixUp::Send(std::string_view text, size_t limit)
{
    std::string out;
    size_t at = 0;
    size_t copied = 0;
    while (at < limit) {
        const size_t match = FindPattern(text, at);
        if (match == std::string_view::npos || match >= limit) {
            break;
        }
        out.append(text.substr(copied, match - copied));
        out += "src=\"";
        at = match + Pattern.size();
        copied = at;
    }
    const size_t end = std::max(limit, copied);
    if (copied == 0) {
        if (end > 0) {
            write_(text.substr(0, end));
        }
    } else {
        out.append(text.substr(copied, end - copied));
        write_(out);
    }
    return end;
}

std::string FixUpSources(std::string_view html)
{
    std::string out;
    out.reserve(html.size());
    SourceFixUp fixUp([&](std::string_view piece) { out += piece; });
    fixUp.Add(html);
    fixUp.Finish();
    return out;
}

} // namespace tarvello::engine
