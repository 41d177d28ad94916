// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures "Start Joining" in the real windows on the offscreen platform against the command line's driver
// of the same job on the same list: the time from the click to the preview window, the time until the web
// view has rendered the result and until the text box holds all of it, and the longest the event loop went
// without turning (a timer ticks every 10 ms and records the largest gap between its ticks). Then, when asked,
// "Export PDF..." of the result: its time and the longest gap while it runs.
//
//     tarvello_window_bench LIST-FILE      (one path per line)
//     tarvello_window_bench --generate N [KB]   (N generated pages of about KB kilobytes each, 33 if not given)
//
// followed by --book (each file on a new page, with a table of contents), --export-pdf OUT.pdf, and
// --join-only (stop once the preview window shows, without waiting for the web view and the text box).

#include "app/main_window.h"
#include "engine/allocator_tuning.h"
#include "join/streaming_join.h"
#include "preview/browser_engine_start.h"
#include "preview/preview_window.h"
#include "preview/print_commands.h"
#include "support/fake_platform.h"
#include "support/word_processor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Generate(int count, int kilobytes, const fs::path& folder)
{
    const int paragraphs = std::max(1, kilobytes * 1000 / 110); // each about 110 bytes
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k) {
        std::string page = "<!DOCTYPE html><html><head><title>Page " + std::to_string(k) + "</title></head><body>";
        for (int p = 0; p < paragraphs; ++p) {
            page += "<p class=\"text\">Paragraph " + std::to_string(p) + " of page " + std::to_string(k) +
                    " with <a href=\"page" + std::to_string(p) + ".html\">a link</a> and <b>bold</b> text.</p>\n";
        }
        paths.push_back((folder / ("page" + std::to_string(k) + ".html")).string());
        std::ofstream(paths.back(), std::ios::binary) << page << "</body></html>";
    }
    return paths;
}

} // namespace

int main(int argc, char* argv[])
{
    tarvello::engine::TuneAllocatorForParsing();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking", 0);
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvello_window_bench LIST-FILE | --generate N [KB]\n");
        return 2;
    }
    bool book = false;
    bool joinOnly = false;
    std::string exportPdf;
    for (int k = 2; k < argc; ++k) {
        if (std::string(argv[k]) == "--book") {
            book = true;
        } else if (std::string(argv[k]) == "--join-only") {
            joinOnly = true;
        } else if (std::string(argv[k]) == "--export-pdf" && k + 1 < argc) {
            exportPdf = argv[++k];
        }
    }
    const fs::path work = fs::temp_directory_path() / "tarvello-window-bench";
    fs::create_directories(work);
    std::vector<std::string> paths;
    if (std::string(argv[1]) == "--generate" && argc > 2) {
        paths = Generate(std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 33, work / "pages");
    } else {
        std::ifstream list(argv[1]);
        for (std::string line; std::getline(list, line);) {
            if (!line.empty()) {
                paths.push_back(line);
            }
        }
    }
    size_t bytes = 0;
    for (const auto& path : paths) {
        std::error_code error;
        bytes += static_cast<size_t>(fs::file_size(path, error));
    }

    // The command line's time is the median of three runs: one run alone varies too much on a shared machine.
    QElapsedTimer clock;
    tarvello::join::StreamingJoinSettings cliSettings;
    cliSettings.options = {.pageBreaks = book, .tableOfContents = book};
    std::vector<double> cliRuns;
    for (int run = 0; run < 3; ++run) {
        clock.restart();
        std::ofstream out(work / "cli.html", std::ios::binary);
        tarvello::join::JoinFiles(
            paths, [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
            cliSettings);
        out.close();
        cliRuns.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(cliRuns.begin(), cliRuns.end());
    const double cli = cliRuns[1];

    tarvello::testing::FakePlatform fake;
    fake.environment.variables["TEMP"] = work.string();
    fake.eventLoop.onDoEvents = [] { QApplication::processEvents(); };
    // Waits sleep between events, as the program's own event loop does: a wait that spun would take a
    // processor from the browser engine's page process while it lays out the preview.
    fake.eventLoop.onDoEventsAndWait = [](double seconds) {
        QEventLoop loop;
        QTimer::singleShot(std::max(1, static_cast<int>(seconds * 1000)), &loop, &QEventLoop::quit);
        loop.exec();
    };
    tarvello::testing::WordProcessor word(fake.clipboard);
    tarvello::Form1 form1(fake.platform, word.route);
    // The options as the menu sets them (the window reads the remembered ones only when the program starts).
    form1.SetJoinOptions({.pageBreaks = book, .tableOfContents = book});
    form1.show();
    // As the program does at its start, and given a moment, as a user takes one to build the list.
    tarvello::StartBrowserEngineSoon(application);
    QElapsedTimer moment;
    moment.start();
    while (moment.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (const auto& path : paths) {
        form1.Files().Append(path);
    }

    qint64 lastTick = 0;
    qint64 longestGap = 0;
    std::vector<std::pair<qint64, qint64>> longGaps; // where each gap of over 100 ms ended, and its length
    // The preview is watched from the ticker, which also runs inside the window's own waits.
    tarvello::Form2* form2 = nullptr;
    double rendered = 0;
    double filled = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (form2 != nullptr && rendered == 0 && form2->PreviewLoaded()) {
            rendered = static_cast<double>(now) / 1e9;
        }
        if (form2 != nullptr && filled == 0 && form2->Text2Complete()) {
            filled = static_cast<double>(now) / 1e9;
        }
        longestGap = std::max(longestGap, now - lastTick);
        if (now - lastTick > 100'000'000) {
            longGaps.emplace_back(now, now - lastTick);
        }
        lastTick = now;
    });
    ticker.start();
    QApplication::processEvents();
    clock.restart();
    lastTick = 0;
    form1.PushButton2_Click();
    const double shown = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const qint64 gapWhileJoining = longestGap;
    form2 = form1.PreviewWindow();
    while (!joinOnly && form2 != nullptr && (rendered == 0 || filled == 0) && clock.elapsed() < 1800000) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    std::printf("%zu files, %.1f MB\n", paths.size(), static_cast<double>(bytes) / 1e6);
    std::printf("  command line's driver:            %6.2f s (median of 3: %.2f to %.2f s)\n", cli, cliRuns.front(),
                cliRuns.back());
    std::printf("  Start Joining to preview window:  %6.2f s (%.2f times the command line)\n", shown, shown / cli);
    std::printf("  ... until the web view rendered:  %6.2f s\n", rendered);
    std::printf("  ... until the text box was full:  %6.2f s\n", filled);
    std::printf("  longest event-loop gap, joining:  %6.0f ms\n", static_cast<double>(gapWhileJoining) / 1e6);
    std::printf("  longest event-loop gap, in all:   %6.0f ms\n", static_cast<double>(longestGap) / 1e6);
    for (const auto& [end, length] : longGaps) {
        std::printf("    a gap of %.0f ms, ended %.2f s after the click\n", static_cast<double>(length) / 1e6,
                    static_cast<double>(end) / 1e9);
    }
    if (form2 != nullptr && !exportPdf.empty()) {
        fake.fileDialog.saveResults = {exportPdf};
        fake.messageBox.answers = {tarvello::platform::MessageAnswer::Yes};
        QApplication::processEvents();
        clock.restart();
        lastTick = 0;
        longestGap = 0;
        longGaps.clear();
        form2->Printing().mnuExportPdf_Click();
        // When each piece was printed, from the progress box, to tell what a long gap fell beside.
        std::vector<std::pair<int, double>> pieces;
        while (form2->Printing().Running() && clock.elapsed() < 3600000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const auto* box = form2->findChild<QProgressDialog*>();
            if (box != nullptr && box->value() > 0 && (pieces.empty() || pieces.back().first != box->value())) {
                pieces.emplace_back(box->value(), static_cast<double>(clock.nsecsElapsed()) / 1e9);
            }
        }
        std::printf("  Export PDF:                       %6.2f s, %s\n",
                    static_cast<double>(clock.nsecsElapsed()) / 1e9,
                    fake.messageBox.shown.empty() ? "(nothing said)" : fake.messageBox.shown.back().prompt.c_str());
        std::printf("  longest event-loop gap, export:   %6.0f ms\n", static_cast<double>(longestGap) / 1e6);
        for (const auto& [end, length] : longGaps) {
            std::printf("    a gap of %.0f ms, ended %.2f s after the command\n", static_cast<double>(length) / 1e6,
                        static_cast<double>(end) / 1e9);
        }
        for (const auto& [piece, at] : pieces) {
            std::printf("    piece %d printed %.2f s after the command\n", piece, at);
        }
    }
    fs::remove_all(work);
    std::fflush(stdout);
    std::_Exit(0); // the web engine's teardown is not what is measured
}
