// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/listed_files.h"
#include "engine/html_engine.h"
#include "join/join_options.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::join {

// The Word route of a join that keeps each file's look, or embeds: every listed file written as a part of
// the document (PartJob) into a document of its own, in a private folder removed with this list, for the
// word processor to join in the listed files' place. Each document's style sheets then apply to its own
// part only, so no document restyles another, and the result keeps Word's marker. A file that cannot be
// written so stays in the list as it is, and the word processor reports it.
class PartDocuments final : public ListedFiles {
public:
    PartDocuments(const ListedFiles& list, const JoinOptions& options, const std::string& documentFolder,
                  const engine::HtmlEngineSettings& engine, const std::function<void()>& doEvents);
    ~PartDocuments() override;
    PartDocuments(const PartDocuments&) = delete;
    PartDocuments& operator=(const PartDocuments&) = delete;

    int Count() const override { return static_cast<int>(paths_.size()); }
    const std::string& PathAt(int position) const override { return paths_.at(static_cast<size_t>(position - 1)); }
    void Append(const std::string& path) override { paths_.push_back(path); }
    void SetLocked(bool) override {}
    bool Locked() const override { return true; }

    // What the writing worked around, as (listed file, words for the user).
    const std::vector<std::pair<std::string, std::string>>& Notes() const { return notes_; }

private:
    std::string folder_;
    std::vector<std::string> paths_;
    std::vector<std::pair<std::string, std::string>> notes_;
};

} // namespace tarvello::join
