// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/html_engine.h"
#include "engine/html_serializer.h"
#include "engine/read_whole_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace tarvello::engine {
namespace {

using testing::TempDir;

// Takes every page in order, waiting as long as it takes; a failed page gives "failed: reason".
std::vector<std::string> TakeAll(HtmlEngine& engine)
{
    // Take gives no value while page i is not ready, so the loop retries every 50 ms; an exception
    // from Take records the page as failed and the loop goes on with the next index.
    std::vector<std::string> pages;
    for (size_t i = 0; i < engine.Count(); ++i) {
        try {
            std::optional<std::string> page;
            while (!(page = engine.Take(i, std::chrono::milliseconds(50)))) {
            }
            pages.push_back(*page);
        } catch (const std::runtime_error& failure) {
            pages.push_back(std::string("failed: ") + failure.what());
        }
    }
    return pages;
}

std::string LoadBody(const std::string& path, const ParseLimits& limits)
{
    // Fits LoadHtmlFile to the engine's prepare call: a path and limits in, body content out.
    return BodyContent(LoadHtmlFile(path, limits));
}

TEST(HtmlEngine, BlankDocumentTakesAppendedContentAsItsBody)
{
    // BlankDocumentHtml serializes back to itself, so content appended to its body can be written
    // around it unchanged.
    const HtmlDocument blank = HtmlDocument::Parse(BlankDocumentHtml);
    std::string html;
    SerializeNode(blank.DocumentElement(), html);
    EXPECT_EQ(html, BlankDocumentHtml);
    const BodyContext body = BodyContext::Of(blank);
    EXPECT_EQ(body.localName, "body");
    // The blank document has no doctype, so content is parsed into it in quirks mode.
    EXPECT_EQ(body.mode, QuirksMode::Quirks); // no doctype
    EXPECT_EQ(SerializedBodyFragment("<p>one", body, {}), "<p>one</p>");
    // In quirks mode a table stays inside an open paragraph.
    EXPECT_EQ(SerializedBodyFragment("<p>a<table></table>two &amp; <b>three", body, {}),
              "<p>a<table></table>two &amp; <b>three</b></p>");
}

TEST(HtmlEngine, PreparesPagesOnWorkersAndHandsThemOverInOrder)
{
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    // The large pages take longer, so with several workers later pages finish first and Take must
    // still give them in index order.
    for (int k = 0; k < 40; ++k) {
        // Every fifth page is large, so pages finish out of order on several workers.
        const std::string text = std::to_string(k) + (k % 5 == 0 ? std::string(100000, ' ') : "");
        paths.push_back(dir.Write(std::to_string(k) + ".htm", "<p>" + text + "<script>document.write('x')</script>"));
        expected.push_back("<p>" + text + "<script>document.write('x')</script></p>");
    }
    for (unsigned jobs : {1u, 3u}) {
        // The options are the time limit per page and the number of workers; one worker and three
        // must give the same order.
        HtmlEngine engine(paths, LoadBody, {std::chrono::seconds(60), jobs});
        EXPECT_TRUE(TakeAll(engine) == expected) << jobs << " jobs";
    }
}

TEST(HtmlEngine, EveryWorkerMayHaveALargePageUnderWay)
{
    // The first page waits until the second one has started: two large pages must be under way at once.
    TempDir dir;
    // The files are only sized; the prepare function below never reads them.
    const std::vector<std::string> paths = {dir.Write("1.htm", std::string(300000, 'a')),
                                            dir.Write("2.htm", std::string(300000, 'b'))};
    std::mutex mutex;
    std::condition_variable started;
    bool secondStarted = false;
    HtmlEngine engine(
        paths, HtmlEngine::PrepareListedPage([&](size_t index, const std::string&, const ParseLimits&) {
            // The lock is held while checking and is released by wait_for while waiting, so the
            // second page can set its flag.
            std::unique_lock lock(mutex);
            if (index == 1) {
                secondStarted = true;
                started.notify_all();
                return std::string("second");
            }
            // The first page waits up to 20 seconds for the second to start: "together" shows both
            // were under way at once, "alone" that the second started only after the first
            // returned.
            return std::string(
                started.wait_for(lock, std::chrono::seconds(20), [&] { return secondStarted; }) ? "together" : "alone");
        }),
        {std::chrono::seconds(60), 2});
    EXPECT_EQ(TakeAll(engine), (std::vector<std::string>{"together", "second"}));
}

TEST(HtmlEngine, ReportsAPageThatFailedAndGoesOn)
{
    TempDir dir;
    const std::vector<std::string> paths = {dir / "missing.htm", dir.MakeDir("folder.htm"),
                                            dir.Write("ok.htm", "<body onload='alert(1)'><p>ok")};
    HtmlEngine engine(paths, LoadBody);
    const auto pages = TakeAll(engine);
    // Each failure's message names its cause, and the third page still loads after two failures.
    EXPECT_NE(pages[0].find("missing.htm\" was not found"), std::string::npos);
    EXPECT_NE(pages[1].find("Is a directory"), std::string::npos);
    EXPECT_EQ(pages[2], "<p>ok</p>");
    // A page can be taken only once; a second Take throws even with a zero wait.
    EXPECT_THROW(engine.Take(2, std::chrono::milliseconds(0)), std::runtime_error); // taken once
}

TEST(HtmlEngine, ReadsOnlyRegularFilesAndItsTimeLimitCoversReading)
{
    TempDir dir;
    // A FIFO with no writer would block an open for ever, so the engine must refuse it before
    // opening.
    ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0); // no writer: opening it would wait for ever
    // /dev/zero is a character device that never ends; both paths must fail as not regular files.
    HtmlEngine engine({"/dev/zero", dir / "pipe.htm"}, LoadBody, {std::chrono::seconds(60), 2});
    for (const std::string& page : TakeAll(engine)) {
        EXPECT_NE(page.find("is not a regular file"), std::string::npos) << page;
    }
    ParseLimits over;
    // A deadline already past interrupts the read before it completes.
    over.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    EXPECT_THROW(ReadFileBytes(dir.Write("a.htm", "<p>a"), over), ParseInterrupted);
}

TEST(HtmlEngine, GivesUpOnAPageOverItsTimeLimitAndStopsWhenDestroyed)
{
    TempDir dir;
    // About 8 MB with one tag in the middle, more than one worker can load in 1 ms.
    const std::string big = dir.Write("big.htm", std::string(4'000'000, 'x') + "<p>" + std::string(4'000'000, 'y'));
    HtmlEngine engine({big, dir.Write("small.htm", "<p>s")}, LoadBody, {std::chrono::milliseconds(1), 1});
    const auto pages = TakeAll(engine);
    EXPECT_NE(pages[0].find("big.htm\" did not finish loading within 1 ms"), std::string::npos);
    // One second is written in the singular, any other count in the plural.
    EXPECT_EQ(TimeLimitText(std::chrono::seconds(60)), "60 seconds");
    EXPECT_EQ(TimeLimitText(std::chrono::seconds(1)), "1 second");

    // An engine destroyed while its pages are still being prepared stops them and returns.
    const std::vector<std::string> many(20, big);
    // Twenty copies of the large page on two workers; the test only checks that the destructor
    // returns while they are still under way.
    HtmlEngine dropped(many, LoadBody, {std::chrono::seconds(60), 2});
}

} // namespace
} // namespace tarvello::engine
