/*
 * Loads one HTML page at a time for the join. Navigate either builds the blank document at once or
 * starts a worker thread that reads, decodes and parses a file under a time limit; ReadyState or
 * Document then takes the finished result. Content added with InsertAdjacentHtml is kept as
 * serialized text beside the tree and given to the serializer together with the body by
 * BodyInnerHtml and DocumentOuterHtml. The worker and the engine share only the Load record.
 */
#include "join/html_engine.h"

#include "app/shared_procedures.h"
#include "join/html_serializer.h"
#include "join/read_whole_file.h"
#include "join/text_decoding.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tarvello::join {
namespace {

using Clock = std::chrono::steady_clock;

// Example: 60000 ms gives "60 seconds", 1000 gives "1 second" and 1500 gives "1500 ms".
std::string Seconds(std::chrono::milliseconds limit)
{
    const auto count = limit.count();
    if (count % 1000 == 0) {
        return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
    }
    return std::to_string(count) + " ms";
}

// Compares ignoring ASCII letter case, so "About:Blank" matches "about:blank".
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) {
            return false;
        }
    }
    return true;
}

HtmlDocument LoadFile(const std::string& path, const ParseLimits& limits)
{
    if (!FileExists(path)) {
        throw std::runtime_error("The file \"" + path + "\" was not found.");
    }
    std::string text = DecodeToUtf8(ReadFileBytes(path));
    return HtmlDocument::Parse(std::move(text), limits);
}

} // namespace

// What the worker thread hands over; shared, so a worker that is being stopped never writes into freed
// memory.
struct HtmlEngine::Load {
    // done, document and error are written by the worker and read by the engine, each only while
    // holding mutex.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<HtmlDocument> document;
    std::string error;
};

HtmlEngine::HtmlEngine(std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit)
{}

HtmlEngine::~HtmlEngine() = default;

void HtmlEngine::Navigate(const std::string& address)
{
    // No earlier worker runs after this line, and the fresh Load below means anything it left sits
    // in a record that is no longer read.
    worker_ = std::jthread(); // stops and joins a load still under way
    document_.reset();
    appended_.clear();
    auto load = std::make_shared<Load>();
    load_ = load;
    // The blank document is parsed here, with no worker and no time limit, and done is set so that
    // ReadyState reports complete at once.
    if (EqualsNoCase(address, "about:blank")) {
        load->document = HtmlDocument::Parse(BlankDocumentHtml);
        load->done = true;
        return;
    }
    // The deadline is fixed before the thread starts, so the limit covers the thread's start as
    // well as the load.
    const auto deadline = Clock::now() + timeLimit_;
    const std::chrono::milliseconds limit = timeLimit_;
    worker_ = std::jthread([load, address, deadline, limit](std::stop_token stop) {
        std::optional<HtmlDocument> document;
        std::string error;
        try {
            document = LoadFile(address, ParseLimits{deadline, stop});
        } catch (const ParseInterrupted&) {
            error = "\"" + address + "\" did not finish loading within " + Seconds(limit) + ".";
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "\"" + address + "\" could not be loaded.";
        }
        // A load that ends after the deadline is discarded as a timeout, since the final piece of
        // a parse can finish past it.
        if (document.has_value() && Clock::now() > deadline) {
            document.reset();
            error = "\"" + address + "\" did not finish loading within " + Seconds(limit) + ".";
        }
        {
            std::lock_guard lock(load->mutex);
            load->document = std::move(document);
            load->error = std::move(error);
            load->done = true;
        }
        load->finished.notify_all();
    });
}

// Throws for no load, an unfinished load or a failed one. The document moves out only once, so a
// later call leaves document_ as it is.
void HtmlEngine::TakeFinishedLoad()
{
    if (load_ == nullptr) {
        throw std::runtime_error("Nothing has been loaded.");
    }
    std::unique_lock lock(load_->mutex);
    if (!load_->done) {
        throw std::runtime_error("The page has not finished loading.");
    }
    if (!load_->error.empty()) {
        throw std::runtime_error(load_->error);
    }
    if (load_->document.has_value()) {
        document_ = std::move(load_->document);
        load_->document.reset();
    }
}

int HtmlEngine::ReadyState()
{
    if (load_ == nullptr) {
        throw std::runtime_error("Nothing has been loaded.");
    }
    {
        std::unique_lock lock(load_->mutex);
        // Waits at most 2 ms; a failed load is not reported here but throws from TakeFinishedLoad.
        if (!load_->finished.wait_for(lock, std::chrono::milliseconds(2), [&] { return load_->done; })) {
            return ReadyStateLoading;
        }
    }
    TakeFinishedLoad();
    return ReadyStateComplete;
}

// Does not wait: while a file load is still running this throws, so callers poll ReadyState first.
const HtmlDocument& HtmlEngine::Document()
{
    if (!document_.has_value()) {
        TakeFinishedLoad();
    }
    if (!document_.has_value()) {
        throw std::runtime_error("No document is loaded.");
    }
    return *document_;
}

std::string HtmlEngine::BodyInnerHtml()
{
    const HtmlDocument& document = Document();
    const HtmlNode body = document.Body();
    if (!body) {
        throw std::runtime_error("The document has no body.");
    }
    std::string html;
    SerializeChildren(body, html, AppendedContent{body, appended_});
    return html;
}

void HtmlEngine::InsertAdjacentHtml(const std::string& where, const std::string& html)
{
    if (!EqualsNoCase(where, "beforeEnd")) {
        throw std::invalid_argument("Only \"beforeEnd\" is supported, not \"" + where + "\".");
    }
    const HtmlDocument& document = Document();
    if (!document.Body()) {
        throw std::runtime_error("The document has no body.");
    }
    try {
        // Each call parses with the body as context and in the document's mode, under its own
        // fresh time limit; the tree itself is never changed.
        appended_ += SerializedBodyFragment(html, document, ParseLimits{Clock::now() + timeLimit_, {}});
    } catch (const ParseInterrupted&) {
        throw std::runtime_error("The content to append could not be parsed within " + Seconds(timeLimit_) + ".");
    }
}

std::string HtmlEngine::DocumentOuterHtml()
{
    const HtmlDocument& document = Document();
    std::string html;
    SerializeNode(document.DocumentElement(), html, AppendedContent{document.Body(), appended_});
    return html;
}

std::string SerializedBodyFragment(std::string html, const HtmlDocument& target, const ParseLimits& limits)
{
    // Example: 8000 bytes of input reserve 9000 bytes for the serialized output.
    const size_t expectedSize = html.size() + html.size() / 8;
    const HtmlNode body = target.Body();
    // A document without a body parses in a body context; a frameset body passes "frameset".
    const HtmlDocument fragment = HtmlDocument::ParseFragment(
        std::move(html), body ? body.LocalName() : std::string("body"), HtmlNamespace::Html, target.Mode(), limits);
    std::string out;
    out.reserve(expectedSize);
    SerializeChildren(fragment.FragmentRoot(), out);
    return out;
}

} // namespace tarvello::join
