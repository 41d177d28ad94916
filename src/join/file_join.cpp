#include "join/file_join.h"

#include "app/shared_procedures.h"
#include "join/html_document.h"
#include "join/html_engine.h"
#include "join/html_serializer.h"
#include "join/read_whole_file.h"
#include "join/text_decoding.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace tarvello::join {
namespace {

using Clock = std::chrono::steady_clock;

// Removes "about:" after src=" (letter case ignored) in a text that arrives in pieces: the last few
// characters of each piece wait for the next one, so a match across two pieces is found too.
class StreamingFixUp {
public:
    explicit StreamingFixUp(const std::function<void(std::string_view)>& write)
        : write_(write)
    {}

    void Add(std::string_view piece)
    {
        pending_ += piece;
        if (pending_.size() < Keep) {
            return;
        }
        // Only text that can no longer be the start of a match goes out.
        std::string fixed = SourceFixUpPrefix(pending_.size() - Keep + 1);
        write_(fixed);
    }

    void Finish()
    {
        std::string fixed = SourceFixUpPrefix(pending_.size());
        write_(fixed);
    }

private:
    static constexpr std::string_view Pattern = "src=\"about:";
    static constexpr size_t Keep = Pattern.size() - 1;

    static bool MatchAt(std::string_view text, size_t at)
    {
        if (text.size() - at < Pattern.size()) {
            return false;
        }
        for (size_t k = 0; k < Pattern.size(); ++k) {
            char c = text[at + k];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != Pattern[k]) {
                return false;
            }
        }
        return true;
    }

    // Fixes and removes from pending_ every match that starts before limit, and the text before limit.
    std::string SourceFixUpPrefix(size_t limit)
    {
        std::string out;
        out.reserve(limit);
        size_t at = 0;
        size_t copied = 0;
        while (at < limit) {
            const size_t candidate = pending_.find_first_of("sS", at);
            if (candidate == std::string::npos || candidate >= limit) {
                break;
            }
            if (MatchAt(pending_, candidate)) {
                out.append(pending_, copied, candidate - copied);
                out += "src=\"";
                at = candidate + Pattern.size();
                copied = at;
            } else {
                at = candidate + 1;
            }
        }
        const size_t end = std::max(limit, copied);
        out.append(pending_, copied, end - copied);
        pending_.erase(0, end);
        return out;
    }

    const std::function<void(std::string_view)>& write_;
    std::string pending_;
};

std::string TimeLimitText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0) {
        return std::to_string(limit.count() / 1000) + " s";
    }
    return std::to_string(limit.count()) + " ms";
}

// One page after its first stage: its body content serialized, or why it has none.
struct LoadedPage {
    std::string bodyContent;
    std::string failure; // empty when the page loaded
};

// The first stage: load, decode and parse one page, and serialize its body's content.
LoadedPage LoadPage(size_t i, const std::function<std::string(size_t)>& load, std::chrono::milliseconds timeLimit,
                    std::stop_token stop)
{
    LoadedPage loaded;
    try {
        std::string text = load(i);
        loaded.bodyContent.reserve(text.size() + text.size() / 8);
        const HtmlDocument page = HtmlDocument::Parse(std::move(text), ParseLimits{Clock::now() + timeLimit, stop});
        const HtmlNode body = page.Body();
        if (!body) {
            throw std::runtime_error("The document has no body.");
        }
        SerializeChildren(body, loaded.bodyContent);
    } catch (const ParseInterrupted&) {
        loaded.failure = "it did not finish loading within " + TimeLimitText(timeLimit);
    } catch (const std::exception& failure) {
        loaded.failure = failure.what();
    }
    return loaded;
}

// Hands loaded pages from the loading thread to the appending one, at most one waiting at a time, so
// memory holds about three pages, whatever the number of files.
class PageQueue {
public:
    void Put(LoadedPage page, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [&] { return !full_; });
        if (stop.stop_requested()) {
            return;
        }
        page_ = std::move(page);
        full_ = true;
        changed_.notify_all();
    }

    LoadedPage Take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_; });
        full_ = false;
        changed_.notify_all();
        return std::move(page_);
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    LoadedPage page_;
    bool full_ = false;
};

// Runs the job over pages that load(i) gives; failures are collected. Loading and parsing the next page
// overlaps with appending the current one, on a second thread.
std::vector<JoinFailure> Join(size_t count, const std::function<std::string(size_t)>& load,
                              const std::function<std::string(size_t)>& nameOf,
                              const std::function<void(std::string_view)>& write, const FileJoinOptions& options)
{
    const HtmlDocument blank = HtmlDocument::Parse(BlankDocumentHtml);
    std::string blankHtml;
    SerializeNode(blank.DocumentElement(), blankHtml);
    const size_t bodyEnd = blankHtml.rfind("</body>");

    std::vector<JoinFailure> failures;
    StreamingFixUp output(write);
    output.Add(std::string_view(blankHtml).substr(0, bodyEnd));
    PageQueue queue;
    std::jthread loader([&](std::stop_token stop) {
        for (size_t i = 0; i < count && !stop.stop_requested(); ++i) {
            queue.Put(LoadPage(i, load, options.timeLimit, stop), stop);
        }
    });
    for (size_t i = 0; i < count; ++i) {
        if (options.progress) {
            options.progress(i + 1, count, nameOf(i));
        }
        LoadedPage page = queue.Take();
        if (!page.failure.empty()) {
            failures.push_back({nameOf(i), page.failure});
            continue;
        }
        try {
            output.Add(SerializedBodyFragment(std::move(page.bodyContent), blank,
                                              ParseLimits{Clock::now() + options.timeLimit, {}}));
        } catch (const ParseInterrupted&) {
            failures.push_back(
                {nameOf(i), "its content could not be appended within " + TimeLimitText(options.timeLimit)});
        } catch (const std::exception& failure) {
            failures.push_back({nameOf(i), failure.what()});
        }
    }
    output.Add(std::string_view(blankHtml).substr(bodyEnd));
    output.Finish();
    return failures;
}

} // namespace

std::vector<JoinFailure> JoinFiles(const std::vector<std::string>& paths,
                                   const std::function<void(std::string_view)>& write, const FileJoinOptions& options)
{
    return Join(
        paths.size(),
        [&](size_t i) {
            if (!FileExists(paths[i])) {
                throw std::runtime_error("The file \"" + paths[i] + "\" was not found.");
            }
            return DecodeToUtf8(ReadFileBytes(paths[i]));
        },
        [&](size_t i) { return paths[i]; }, write, options);
}

std::string JoinedDocument(const std::vector<std::string>& paths, std::vector<JoinFailure>* failures,
                           const FileJoinOptions& options)
{
    std::string document;
    auto failed = JoinFiles(
        paths, [&](std::string_view piece) { document += piece; }, options);
    if (failures != nullptr) {
        *failures = std::move(failed);
    }
    return document;
}

std::string JoinPages(const std::vector<std::string_view>& pages, std::chrono::milliseconds timeLimit)
{
    std::string document;
    FileJoinOptions options;
    options.timeLimit = timeLimit;
    Join(
        pages.size(), [&](size_t i) { return DecodeToUtf8(pages[i]); },
        [](size_t i) { return "page " + std::to_string(i + 1); }, [&](std::string_view piece) { document += piece; },
        options);
    return document;
}

} // namespace tarvello::join
