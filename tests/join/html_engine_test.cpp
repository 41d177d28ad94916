/*
 * Checks HtmlEngine, the page loader of the join: navigating to about:blank completes at once with
 * ready state 4 and a fixed blank document, whose body InsertAdjacentHtml appends to. A file loads
 * off the calling thread, and callers poll ReadyState until it is complete, while a failed load
 * keeps throwing from ReadyState and the other accessors until the next Navigate. A load over the
 * engine's time limit fails, and navigating away or destroying the engine stops a load in
 * progress.
 */
#include "join/html_engine.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tarvello::join {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempDir;

// Polls as the job's wait loops do; a failed load throws out of here.
void WaitUntilLoaded(HtmlEngine& engine)
{
    // Busy-waits for at most 60 seconds; a failed load throws from ReadyState, and the exception
    // leaves this function.
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (engine.ReadyState() != platform::BrowserControl::ReadyStateComplete && Clock::now() < giveUp) {
    }
}

// Returns the failed load's message, or "no failure" if the page loaded or the wait ran out.
std::string LoadError(HtmlEngine& engine)
{
    try {
        WaitUntilLoaded(engine);
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "no failure";
}

TEST(HtmlEngine, BlankDocumentGainsAppendedBodyContent)
{
    HtmlEngine engine;
    engine.Navigate("about:blank");
    // about:blank is complete (ready state 4) as soon as Navigate returns, with no polling.
    EXPECT_EQ(engine.ReadyState(), 4);
    EXPECT_EQ(engine.DocumentOuterHtml(), BlankDocumentHtml);
    engine.InsertAdjacentHtml("beforeEnd", "<p>one");
    // The position name is matched without regard to case: "beforeEnd" and "BEFOREEND" both append
    // to the body.
    engine.InsertAdjacentHtml("BEFOREEND", "two &amp; <b>three</b>");
    EXPECT_EQ(engine.BodyInnerHtml(), "<p>one</p>two &amp; <b>three</b>");
    EXPECT_EQ(engine.DocumentOuterHtml(), "<html><head><meta charset=\"utf-8\"></head><body><p>one</p>two &amp; "
                                          "<b>three</b></body></html>");
    // Only "beforeEnd" is accepted; any other position throws std::invalid_argument.
    EXPECT_THROW(engine.InsertAdjacentHtml("afterBegin", "x"), std::invalid_argument);
    // A new navigation starts from a fresh document.
    engine.Navigate("about:blank");
    EXPECT_EQ(engine.BodyInnerHtml(), "");
}

TEST(HtmlEngine, LoadsAFileOffTheCallingThread)
{
    TempDir dir;
    const std::string page = dir.Write("page.htm", "<html><head><title>T</title><script>document.write('x')</script>"
                                                   "</head><body onload='alert(1)'><p>Hi<script>x()</script></body>");
    HtmlEngine engine;
    engine.Navigate(page);
    WaitUntilLoaded(engine);
    // Scripts do not run: document.write adds nothing, and the body's script element is kept as
    // markup.
    EXPECT_EQ(engine.BodyInnerHtml(), "<p>Hi<script>x()</script></p>");
    // The body's onload handler is kept as a plain attribute value.
    EXPECT_EQ(engine.Document().Body().Attributes().at(0).value, "alert(1)");
}

TEST(HtmlEngine, ReportsAFailedLoadUntilTheNextNavigation)
{
    TempDir dir;
    HtmlEngine engine;
    engine.Navigate(dir / "missing.htm");
    EXPECT_NE(LoadError(engine).find("missing.htm\" was not found"), std::string::npos);
    // The failure is not cleared by reading it once; it lasts until the next Navigate.
    EXPECT_THROW(engine.ReadyState(), std::runtime_error); // still failed
    EXPECT_THROW(engine.BodyInnerHtml(), std::runtime_error);
    engine.Navigate(dir.MakeDir("folder.htm"));
    EXPECT_NE(LoadError(engine).find("Is a directory"), std::string::npos);
    engine.Navigate(dir.Write("ok.htm", "<p>ok"));
    WaitUntilLoaded(engine);
    EXPECT_EQ(engine.BodyInnerHtml(), "<p>ok</p>");
}

TEST(HtmlEngine, GivesUpOnASlowLoadPromptly)
{
    TempDir dir;
    std::string nested;
    for (int k = 0; k < 100000; ++k) {
        nested += "<div>";
    }
    const std::string page = dir.Write("nested.htm", nested);
    // A 300 ms limit on a page of 100,000 nested divs.
    HtmlEngine engine(std::chrono::milliseconds(300));
    const auto started = Clock::now();
    engine.Navigate(page);
    EXPECT_NE(LoadError(engine).find("did not finish loading within 300 ms"), std::string::npos);
    // The failure comes within 5 seconds, well short of WaitUntilLoaded's 60.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));

    // Navigating away from, or destroying, an engine that is still loading stops the load at once.
    HtmlEngine patient;
    patient.Navigate(page);
    const auto navigated = Clock::now();
    // Navigating away from a load in progress leaves the engine complete on the blank document at
    // once.
    patient.Navigate("about:blank");
    EXPECT_EQ(patient.ReadyState(), 4);
    EXPECT_LT(Clock::now() - navigated, std::chrono::seconds(2));
    {
        HtmlEngine dropped;
        dropped.Navigate(page);
    }
    // Destroying an engine while it loads also returns quickly, within the 4 seconds measured from
    // the earlier navigation.
    EXPECT_LT(Clock::now() - navigated, std::chrono::seconds(4));
}

} // namespace
} // namespace tarvello::join
