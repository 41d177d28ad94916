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

} // namespace

SourceFixUp::SourceFixUp(std::function<void(std::string_view)> write)
    : write_(std::move(write))
{}

void SourceFixUp::Add(std::string_view piece)
{
    // Large pieces with nothing pending are scanned in place rather than copied first.
    pending_ += piece;
    if (pending_.size() > Keep) {
        SendPrefix(pending_.size() - Keep);
    }
}

void SourceFixUp::Finish()
{
    SendPrefix(pending_.size());
}

void SourceFixUp::SendPrefix(size_t limit)
{
    std::string out;
    out.reserve(limit);
    const std::string_view text(pending_);
    size_t at = 0;
    size_t copied = 0;
    while (at < limit) {
        const size_t candidate = text.find_first_of("sS", at);
        if (candidate == std::string_view::npos || candidate >= limit) {
            break;
        }
        if (text.size() - candidate >= Pattern.size() &&
            EqualsIgnoringAsciiCase(text.substr(candidate, Pattern.size()), Pattern)) {
            out.append(text.substr(copied, candidate - copied));
            out += "src=\"";
            at = candidate + Pattern.size();
            copied = at;
        } else {
            at = candidate + 1;
        }
    }
    const size_t end = std::max(limit, copied);
    out.append(text.substr(copied, end - copied));
    pending_.erase(0, end);
    if (!out.empty()) {
        write_(out);
    }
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
