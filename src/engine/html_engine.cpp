// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_engine.h"

#include "core/shared_procedures.h"
#include "engine/html_serializer.h"
#include "engine/read_whole_file.h"
#include "engine/text_decoding.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace tarvello::engine {
namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::string TimeLimitText(std::chrono::milliseconds limit)
{
    const auto count = limit.count();
    if (count % 1000 == 0) {
        return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
    }
    return std::to_string(count) + " ms";
}

std::string LoadHtmlText(const std::string& path, const ParseLimits& limits)
{
    if (!FileExists(path)) {
        throw std::runtime_error("The file \"" + path + "\" was not found.");
    }
    return DecodeToUtf8(ReadFileBytes(path, limits));
}

HtmlDocument LoadHtmlFile(const std::string& path, const ParseLimits& limits)
{
    return HtmlDocument::Parse(LoadHtmlText(path, limits), limits);
}

std::string BodyContent(const HtmlDocument& document)
{
    const HtmlNode body = document.Body();
    if (!body) {
        throw std::runtime_error("The document has no body.");
    }
    std::string html;
    SerializeChildren(body, html);
    return html;
}

BodyContext BodyContext::Of(const HtmlDocument& document)
{
    const HtmlNode body = document.Body();
    return BodyContext{body ? body.LocalName() : std::string("body"), document.Mode()};
}

std::string SerializedBodyFragment(std::string html, const BodyContext& target, const ParseLimits& limits)
{
    const size_t expectedSize = html.size() + html.size() / 8;
    const HtmlDocument fragment =
        HtmlDocument::ParseFragment(std::move(html), target.localName, HtmlNamespace::Html, target.mode, limits);
    std::string out;
    out.reserve(expectedSize);
    SerializeChildren(fragment.FragmentRoot(), out);
    return out;
}

namespace {

// What preparing a page may cost in memory, from its file's size: the text on its way through (the bytes,
// the decoded text, the result) and the trees of the two parses, which hold at most a segment of input each
// (about thirty bytes a byte) unless the page never lets a fresh parser take over.
// Pages whose estimated cost is at least this large give their memory back to the system once prepared.
constexpr uint64_t TrimAfterCost = uint64_t{8} * 1024 * 1024;

uint64_t EstimatedCost(uint64_t size)
{
    constexpr uint64_t Segment = 256 * 1024;
    return 3 * size + 2 * 32 * std::min(size, Segment);
}

uint64_t FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
}

} // namespace

// What the workers and the taker share. Pages are started in order; a worker may start page k only while
// k is less than `ahead` pages past the next page to be taken, and while the pages under way or waiting
// to be taken, with page k, are estimated to cost no more than the budget (one page may always be under
// way), so that memory is bounded by the workers times the largest pages.
struct HtmlEngine::Shared {
    struct Page {
        bool done = false;
        std::string text;
        std::string error;
    };

    std::vector<std::string> paths;
    std::vector<uint64_t> costs; // EstimatedCost of each page
    PrepareListedPage prepare;
    std::chrono::milliseconds timeLimit;
    size_t ahead = 1;
    uint64_t budget = 0;
    uint64_t inFlight = 0; // the costs of the pages started and not yet taken

    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Page> pages;
    size_t next = 0;  // the next page to start
    size_t taken = 0; // the next page to be taken

    void Work(const std::stop_token& stop)
    {
        for (;;) {
            size_t index = 0;
            uint64_t cost = 0;
            {
                std::unique_lock lock(mutex);
                if (!changed.wait(lock, stop, [&] { return next >= paths.size() || MayStart(next); }) ||
                    next >= paths.size()) {
                    return;
                }
                index = next++;
                cost = costs[index];
                inFlight += cost;
            }
            Page page = Run(index, stop);
            if (cost >= TrimAfterCost) {
                // Each thread allocates from an arena of its own, and an arena keeps what a finished page
                // freed; without handing it back, the arenas of several threads together hold several
                // large pages' worth (measured: 97 MB instead of 65 MB for pages of 5 MB).
                ::malloc_trim(0);
            }
            {
                std::lock_guard lock(mutex);
                pages[index] = std::move(page);
            }
            changed.notify_all();
        }
    }

    bool MayStart(size_t index) const
    {
        return index < taken + ahead && (inFlight == 0 || inFlight + costs[index] <= budget);
    }

    Page Run(size_t index, const std::stop_token& stop) const
    {
        const std::string& path = paths[index];
        const auto deadline = Clock::now() + timeLimit;
        const std::string late = "\"" + path + "\" did not finish loading within " + TimeLimitText(timeLimit) + ".";
        Page page;
        try {
            page.text = prepare(index, path, ParseLimits{deadline, stop});
            if (Clock::now() > deadline) {
                page.text.clear();
                page.error = late;
            }
        } catch (const ParseInterrupted&) {
            page.error = late;
        } catch (const std::exception& failure) {
            page.error = failure.what();
        } catch (...) {
            page.error = "\"" + path + "\" could not be loaded.";
        }
        page.done = true;
        return page;
    }
};

unsigned HtmlEngine::WorkersFor(unsigned jobs)
{
    if (jobs == 0) {
        jobs = std::thread::hardware_concurrency();
    }
    return std::max(1u, jobs);
}

HtmlEngine::HtmlEngine(std::vector<std::string> paths, PreparePage prepare, HtmlEngineSettings settings)
    : HtmlEngine(
          std::move(paths),
          PrepareListedPage([prepare = std::move(prepare)](size_t, const std::string& path, const ParseLimits& limits) {
              return prepare(path, limits);
          }),
          settings)
{}

HtmlEngine::HtmlEngine(std::vector<std::string> paths, PrepareListedPage prepare, HtmlEngineSettings settings)
    : shared_(std::make_shared<Shared>())
{
    const unsigned workers = WorkersFor(settings.jobs);
    shared_->paths = std::move(paths);
    shared_->prepare = std::move(prepare);
    shared_->timeLimit = settings.timeLimit;
    shared_->ahead = 8 * static_cast<size_t>(workers);
    shared_->pages.resize(shared_->paths.size());
    uint64_t largest = 0;
    for (const std::string& path : shared_->paths) {
        const uint64_t size = FileSize(path);
        largest = std::max(largest, size);
        shared_->costs.push_back(EstimatedCost(size));
    }
    // Every worker may have a page of the largest size under way: the memory grows with the number of
    // workers, as the work done at once does. A budget that fitted one such page left the other workers
    // waiting behind each large page.
    const uint64_t largestPages = std::max<uint64_t>(6 * largest, workers * EstimatedCost(largest));
    shared_->budget = settings.memoryBudget != 0 ? settings.memoryBudget : largestPages + 24 * 1024 * 1024;
    threads_.reserve(workers);
    for (unsigned k = 0; k < workers && k < shared_->paths.size(); ++k) {
        threads_.emplace_back([shared = shared_](const std::stop_token& stop) { shared->Work(stop); });
    }
}

HtmlEngine::~HtmlEngine()
{
    for (auto& thread : threads_) {
        thread.request_stop();
    }
    shared_->changed.notify_all();
    threads_.clear(); // joins
}

size_t HtmlEngine::Count() const
{
    return shared_->paths.size();
}

std::optional<std::string> HtmlEngine::Take(size_t index, std::chrono::milliseconds wait)
{
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    if (index >= shared.pages.size()) {
        throw std::out_of_range("The engine has no page " + std::to_string(index + 1) + ".");
    }
    if (!shared.changed.wait_for(lock, wait, [&] { return shared.pages[index].done; })) {
        return std::nullopt;
    }
    Shared::Page page = std::move(shared.pages[index]);
    shared.pages[index] = Shared::Page{true, {}, "The page was taken already."};
    shared.taken = std::max(shared.taken, index + 1);
    shared.inFlight -= std::exchange(shared.costs[index], 0);
    lock.unlock();
    shared.changed.notify_all();
    if (!page.error.empty()) {
        throw std::runtime_error(page.error);
    }
    return std::move(page.text);
}

} // namespace tarvello::engine
