// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/shared_procedures.h"
#include "filelist/file_list.h"
#include "join/browser_route.h"
#include "join/streaming_join.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvello::join {
namespace {

using testing::RecordingReporter;
using testing::TempDir;

// Every joined document starts with Head and ends with Tail, with the files' body content between
// them.
const std::string Head = "<html><head><meta charset=\"utf-8\"></head><body>";
const std::string Tail = "</body></html>";

// Runs the browser route over a list of files as the window does and returns the job file's text.
struct RouteRun {
    // By default each page has 60 seconds to load; a shorter limit makes a page time out.
    explicit RouteRun(std::chrono::milliseconds timeLimit = std::chrono::seconds(60))
        : limit(timeLimit)
    {}

    std::string Run(const std::vector<std::string>& files) { return Run(files, dir / "join.html"); }

    // Each run builds a fresh list, so files can repeat and runs do not affect each other;
    // failures are reported under Form1's PushButton2_Click and the job goes on.
    std::string Run(const std::vector<std::string>& files, const std::string& jobFile)
    {
        FileList list;
        for (const auto& file : files) {
            list.Append(file);
        }
        std::string document;
        HandlerSteps steps(reporter, "Form1", "PushButton2_Click", FailurePolicy::ReportAndGoOn);
        // The progress hook keeps only its second argument; the first write hook empties the job
        // file and the second writes the whole document.
        BrowserRouteContext context{steps,
                                    list,
                                    [&] { ++yields; },
                                    [&](int, int value) { progress.push_back(value); },
                                    [&](std::string_view piece) { document += piece; },
                                    [&] { WriteTextFile(jobFile, std::string()); },
                                    [&] { WriteTextFile(jobFile, document); },
                                    {limit, 2},
                                    {},
                                    {},
                                    {}};
        RunBrowserRoute(context);
        return document;
    }

    // Owns the temporary folder that holds the test files and the default job file.
    TempDir dir;
    std::chrono::milliseconds limit;
    RecordingReporter reporter;
    std::vector<int> progress;
    int yields = 0;
};

TEST(BrowserRoute, JoinsBodyContentInListOrderWithNothingBetween)
{
    RouteRun run;
    const std::string a = run.dir.Write("a.htm", "<html><head><title>A</title><style>p{}</style><meta name=x>"
                                                 "<script>s()</script></head><body><p>one</p>\n</body></html>");
    const std::string b = run.dir.Write("b.htm", "two<!-- c -->");
    const std::string c = run.dir.Write("c.htm", "<body bgcolor=red><img SRC=\"ABOUT:pic.gif\">");
    // The head, its style and script, and the page's own html and body tags are left out; only the
    // body content goes between Head and Tail.
    EXPECT_EQ(run.Run({a}), Head + "<p>one</p>\n" + Tail);
    // An "ABOUT:" prefix in a src is dropped and the attribute name lowercased, so "ABOUT:pic.gif"
    // comes out as src="pic.gif".
    EXPECT_EQ(run.Run({a, b, c}), Head + "<p>one</p>\ntwo<!-- c --><img src=\"pic.gif\">" + Tail);
    EXPECT_TRUE(run.reporter.reports.empty());
}

TEST(BrowserRoute, SetsTheProgressAsEachFileIsBegun)
{
    RouteRun run;
    const std::string page = run.dir.Write("p.htm", "<p>x");
    run.Run({page, page, page, page});
    // Each value is the share of files begun, truncated: with 3 files 100 * 1 / 3 gives 33, then
    // 66, then 100.
    EXPECT_EQ(run.progress, (std::vector<int>{25, 50, 75, 100}));
    run.progress.clear();
    run.Run({page, page, page});
    EXPECT_EQ(run.progress, (std::vector<int>{33, 66, 100}));
}

TEST(BrowserRoute, ReportsAFileThatCannotBeLoadedOnceAndGoesOn)
{
    RouteRun run;
    const std::string first = run.dir.Write("1.htm", "<p>1");
    const std::string folder = run.dir.MakeDir("folder.htm");
    const std::string last = run.dir.Write("3.htm", "<p>3");
    std::vector<std::string> files = {first, run.dir / "missing.htm", folder, last};
    int expectedReports = 2;
    // The unreadable file, and the report it brings, are added only when not running as the
    // superuser.
    if (::geteuid() != 0) { // the superuser can read anything
        const std::string locked = run.dir.Write("locked.htm", "<p>secret");
        ::chmod(locked.c_str(), 0);
        files.push_back(locked);
        ++expectedReports;
    }
    EXPECT_EQ(run.Run(files), Head + "<p>1</p><p>3</p>" + Tail);
    ASSERT_EQ(run.reporter.reports.size(), static_cast<size_t>(expectedReports));
    for (const auto& report : run.reporter.reports) {
        // Each failed load is reported as step 166 of the handler, once per file.
        EXPECT_EQ(report.step, 166);
        EXPECT_EQ(report.handler, "PushButton2_Click");
    }
    EXPECT_NE(run.reporter.reports[0].description.find("missing.htm\" was not found"), std::string::npos);
    EXPECT_NE(run.reporter.reports[1].description.find("Is a directory"), std::string::npos);
}

TEST(BrowserRoute, ReportsAFailedJobFileWrite)
{
    RouteRun run;
    const std::string page = run.dir.Write("p.htm", "<p>x");
    run.Run({page}, run.dir / "no-such-folder/join.html");
    // Writing into a folder that does not exist is reported twice, as steps 178 and 180.
    EXPECT_EQ(run.reporter.Steps(), (std::vector<int>{178, 180}));
}

// What browsers make of n nested elements: the first 511 nest, each further one goes beside its parent.
std::string BrowserNesting(const std::string& name, int n, const std::string& text)
{
    // Elements 1 to 510 nest; 511 to n - 1 are empty siblings inside the 510th; the last holds the
    // text, and 511 closing tags follow. For n = 513: 510 opens, 2 empty pairs, then the 511th
    // opens with the text.
    std::string html;
    for (int k = 0; k < 510; ++k) {
        html += "<" + name + ">";
    }
    for (int k = 511; k < n; ++k) {
        html += "<" + name + "></" + name + ">";
    }
    html += "<" + name + ">" + text;
    for (int k = 0; k < 511; ++k) {
        html += "</" + name + ">";
    }
    return html;
}

// The largest inputs; a tenth of them under the sanitizers, which are ten times slower and would otherwise
// run past the page's time limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int BadInputSpans = 100000;
// The long line is 5 million bytes under the sanitizers and 50 million otherwise.
constexpr size_t BadInputLine = 5'000'000;
#else
constexpr int BadInputSpans = 1000000;
constexpr size_t BadInputLine = 50'000'000;
#endif

TEST(BrowserRoute, SurvivesBadInputAndGoesOn)
{
    RouteRun run;
    const TempDir& dir = run.dir;
    std::string spans;
    std::string divs;
    std::string attributes = "<p";
    for (int k = 0; k < BadInputSpans; ++k) {
        spans += "<span>";
    }
    for (int k = 0; k < 100000; ++k) {
        divs += "<div>";
    }
    for (int k = 0; k < 100000; ++k) {
        attributes += " a" + std::to_string(k) + "=" + std::to_string(k);
    }
    attributes += ">attributes";
    const std::vector<std::string> files = {
        dir.Write("empty.htm", ""),
        dir.Write("nul.htm", std::string("<p>a\0b</p>", 10)),
        dir.Write("bad-utf8.htm", "<meta charset=utf-8><p>\xFF\xC3</p>"),
        dir.Write("utf16-bom.htm", std::string("\xFF\xFE<\0i\0>\0\xE9\0", 10)),
        dir.Write("utf16-no-bom.htm", std::string("<\0b\0>\0x\0", 8)),
        dir.Write("bom-only.htm", "\xFF\xFE"),
        dir.Write("spans.htm", spans + "deep"),
        dir.Write("divs.htm", divs + "deep too"),
        dir.Write("attributes.htm", attributes),
        dir.Write("line.htm", "<p>" + std::string(BadInputLine, 'x')),
        dir.Write("last.htm", "<p>last"),
    };
    const std::string joined = run.Run(files);
    // None of these is a failure: a browser shows each of them, and each contributes what it shows.
    EXPECT_TRUE(run.reporter.reports.empty());
    // The NUL byte is dropped: "a\0b" becomes "ab".
    EXPECT_NE(joined.find("<p>ab</p>"), std::string::npos);
    // The two invalid bytes, 0xFF and a lone 0xC3, each become one U+FFFD.
    EXPECT_NE(joined.find("<p>\xEF\xBF\xBD\xEF\xBF\xBD</p>"), std::string::npos);
    // The file with the UTF-16 little-endian byte order mark is decoded, giving é in UTF-8.
    EXPECT_NE(joined.find("<i>\xC3\xA9</i>"), std::string::npos);
    EXPECT_NE(joined.find(BrowserNesting("span", BadInputSpans, "deep") + BrowserNesting("div", 100000, "deep too")),
              std::string::npos);
    EXPECT_NE(joined.find(" a99999=\"99999\">attributes</p>"), std::string::npos);
    // The end of the long line is followed directly by the last file and the tail.
    EXPECT_NE(joined.find(std::string(1000, 'x') + "</p><p>last</p></body></html>"), std::string::npos);
    EXPECT_EQ(joined.find('\0'), std::string::npos);
}

TEST(BrowserRoute, ReportsAPageOverItsTimeLimitAndGoesOn)
{
    RouteRun run(std::chrono::milliseconds(50));
    std::string markup;
    // A million "<b>x</b>" pairs, too many to load within the 50 ms limit.
    for (int k = 0; k < 1000000; ++k) {
        markup += "<b>x</b>";
    }
    const std::string joined = run.Run({run.dir.Write("slow.htm", markup), run.dir.Write("last.htm", "<p>last")});
    ASSERT_GE(run.reporter.reports.size(), 1u);
    EXPECT_EQ(run.reporter.reports[0].step, 166);
    EXPECT_NE(run.reporter.reports[0].description.find("slow.htm\" did not finish loading within 50 ms"),
              std::string::npos);
    // The job goes on with the next file. On a machine slow enough (a sanitizer build under load) even the
    // small page can miss 50 ms; it is then reported in the same way.
    if (run.reporter.reports.size() == 1) {
        EXPECT_EQ(joined, Head + "<p>last</p>" + Tail);
    } else {
        EXPECT_NE(run.reporter.reports[1].description.find("last.htm\" did not finish loading"), std::string::npos);
        EXPECT_EQ(joined, Head + Tail);
    }
}

TEST(FileJoin, MatchesTheBrowserRouteAndNamesWhatItCouldNotRead)
{
    RouteRun run;
    const std::vector<std::string> files = {
        run.dir.Write("a.htm", "<!DOCTYPE html><p>a<table><tr><td>1</table><img src=\"about:x.png\">"),
        run.dir / "missing.htm",
        run.dir.Write("b.htm", "<body><p>b<svg viewBox='0 0 1 1'></svg><noscript>&amp;</noscript>"),
    };
    const std::string routed = run.Run(files);
    std::string streamed;
    // JoinFiles returns the files it could not read; only missing.htm is one here.
    const auto failures = JoinFiles(files, [&](std::string_view piece) { streamed += piece; });
    // The streaming join writes the same bytes as the browser route for the same files.
    EXPECT_EQ(streamed, routed);
    EXPECT_EQ(JoinedDocumentText(files), routed);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, files[1]);
    // The fix-up sees the document, not the files: a match split between two files is still found.
    const std::vector<std::string> split = {run.dir.Write("s1.htm", "<p>src=\"ABOUT"),
                                            run.dir.Write("s2.htm", ":y\">")};
    // Across two files the text stays text: no src attribute is formed, so "ABOUT" is kept and the
    // ">" is escaped.
    EXPECT_EQ(JoinedDocumentText(split), Head + "<p>src=\"ABOUT</p>:y\"&gt;" + Tail);
    const std::vector<std::string> quoted = {run.dir.Write("q.htm", "<p title='src=\"about:x'>")};
    // A src="about: inside another attribute's value is left alone; only the inner quote is
    // escaped.
    EXPECT_EQ(JoinedDocumentText(quoted), Head + "<p title=\"src=&quot;about:x\"></p>" + Tail);
}

} // namespace
} // namespace tarvello::join
