// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/html_document.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::engine {

// The document that "about:blank" loads: UTF-8 declared, so the joined result reads right everywhere.
inline constexpr const char* BlankDocumentHtml = "<html><head><meta charset=\"utf-8\"></head><body></body></html>";

// "60 seconds", "1 second", "300 ms": a time limit as the messages about it say it.
std::string TimeLimitText(std::chrono::milliseconds limit);

// Reads and decodes one file as a hidden browser control loads it: its text as UTF-8. Throws
// std::runtime_error with the reason when the file is missing or cannot be read (only regular files are
// read), and ParseInterrupted when the limits end the reading.
std::string LoadHtmlText(const std::string& path, const ParseLimits& limits);

// Reads, decodes and parses one file as a hidden browser control loads it, without running its scripts.
// Throws as LoadHtmlText does, and ParseInterrupted when the limits end the parse.
HtmlDocument LoadHtmlFile(const std::string& path, const ParseLimits& limits);

// The serialization of the document's body content (its innerHTML); throws when it has no body.
std::string BodyContent(const HtmlDocument& document);

// Where HTML appended to a document's body is parsed: the body's name and the document's mode.
struct BodyContext {
    std::string localName = "body";
    QuirksMode mode = QuirksMode::NoQuirks;

    static BodyContext Of(const HtmlDocument& document);
};

// Parses html in the context of a document's body, as insertAdjacentHTML does, and returns the
// serialization of the nodes it makes: what the body's serialization gains when they are appended.
std::string SerializedBodyFragment(std::string html, const BodyContext& target, const ParseLimits& limits);

struct HtmlEngineSettings {
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60); // for each page, from its start
    unsigned jobs = 0;                                              // pages prepared at once; 0 is one per processor
    // The estimated memory the pages under way or waiting may take; 0 is enough for every worker to have a
    // page of the largest file's size under way (at least six times that size), plus 24 MB. One page is
    // always under way, however large.
    uint64_t memoryBudget = 0;
};

// The engine behind the join's hidden browser controls. It prepares the pages of a list on worker threads,
// several at once and ahead of need, and hands them over in list order: preparing a page is loading it and
// turning it into the text its caller wants (for a join, what the page adds to the result). At most eight
// pages per worker are under way or waiting to be taken, and their estimated memory stays within a budget,
// so memory stays bounded by the workers times the largest page, whatever the number of files (see
// HtmlEngineSettings::memoryBudget). A page has a time limit; a page that is still running when the engine is destroyed
// is stopped promptly.
class HtmlEngine {
public:
    // Prepares the page at path within the limits; runs on a worker thread and may throw.
    using PreparePage = std::function<std::string(const std::string& path, const ParseLimits& limits)>;
    // The same, told the page's index in the list (from 0), for preparing that depends on the page's place.
    using PrepareListedPage =
        std::function<std::string(size_t index, const std::string& path, const ParseLimits& limits)>;

    HtmlEngine(std::vector<std::string> paths, PreparePage prepare, HtmlEngineSettings settings = {});
    HtmlEngine(std::vector<std::string> paths, PrepareListedPage prepare, HtmlEngineSettings settings = {});
    ~HtmlEngine();
    HtmlEngine(const HtmlEngine&) = delete;
    HtmlEngine& operator=(const HtmlEngine&) = delete;

    size_t Count() const;
    // Page index (from 0) once it is ready, waiting at most `wait` for it; nullopt when it is not ready by
    // then. Throws std::runtime_error with the reason when the page could not be loaded or prepared in time.
    // Pages are taken in order, each once.
    std::optional<std::string> Take(size_t index, std::chrono::milliseconds wait);

    // The number of workers a setting of jobs gives on this machine.
    static unsigned WorkersFor(unsigned jobs);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::vector<std::jthread> threads_;
};

} // namespace tarvello::engine
