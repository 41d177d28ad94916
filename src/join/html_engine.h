#pragma once

#include "join/html_document.h"
#include "platform/browser_control.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tarvello::join {

// A hidden browser control without a screen: it loads "about:blank" or a local file into an HtmlDocument
// on a worker thread, so that a caller polling ReadyState can keep its windows responsive, and never runs
// the page's scripts. A load has a time limit; a load that fails or runs out of time makes ReadyState
// throw with the reason until the next Navigate. Navigating again, or destroying the engine, stops a
// running load promptly and waits for its thread.
class HtmlEngine final : public platform::BrowserControl {
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit = std::chrono::seconds(60);
    static constexpr int ReadyStateLoading = 1;

    explicit HtmlEngine(std::chrono::milliseconds timeLimit = DefaultTimeLimit);
    ~HtmlEngine() override;
    HtmlEngine(const HtmlEngine&) = delete;
    HtmlEngine& operator=(const HtmlEngine&) = delete;

    void Navigate(const std::string& address) override;
    // 4 once the load has finished; 1 while it runs (after waiting a moment for it, so that polling does
    // not spin). Throws std::runtime_error with the reason when the load failed.
    int ReadyState() override;
    std::string BodyInnerHtml() override;
    // Only "beforeEnd" (any letter case) is supported, the one position a join uses.
    void InsertAdjacentHtml(const std::string& where, const std::string& html) override;
    std::string DocumentOuterHtml() override;

    // The loaded document as parsed (content appended with InsertAdjacentHtml is kept apart, already
    // serialized, and is not in it); throws like ReadyState when there is none.
    const HtmlDocument& Document();

private:
    struct Load;
    void TakeFinishedLoad();

    std::chrono::milliseconds timeLimit_;
    std::shared_ptr<Load> load_;
    std::optional<HtmlDocument> document_;
    std::string appended_; // serialized content appended to the body since the load
    std::jthread worker_;  // declared last: it stops and joins before the state it uses goes away
};

// The document that "about:blank" loads: UTF-8 declared, so the joined result reads right everywhere.
inline constexpr const char* BlankDocumentHtml = "<html><head><meta charset=\"utf-8\"></head><body></body></html>";

// Parses html in the context of a document's body, as insertAdjacentHTML does, and returns the
// serialization of the nodes it makes: what the body's serialization gains when they are appended.
std::string SerializedBodyFragment(std::string html, const HtmlDocument& target, const ParseLimits& limits);

} // namespace tarvello::join
