// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures the join on generated pages: parse-only (the HTML parser building a document from UTF-8)
// against the whole job (read, decode, parse, serialize the body, parse it again in the result's body,
// serialize, fix up, write), in MB/s of input and files/s, the median of several runs. Then the time of
// both for documents nested far deeper than browsers build trees, and the peak memory and the time of
// tarvello-join itself (the program beside this one, run as a process of its own) on the corpus, on 60
// pages of 5 MB and on one 200 MB page written on one line, against the bound of 8 times the largest
// input plus 50 MB.
//
//     tarvello_join_bench [RUNS]

#include "engine/allocator_tuning.h"
#include "engine/html_document.h"
#include "engine/html_engine.h"
#include "join/streaming_join.h"
#include "support/word_documents.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const Words[] = {"the",     "join",   "of",     "several", "pages",  "into",  "one",    "document",
                             "browser", "engine", "quick",  "résumé",  "naïve",  "über",  "straße", "données",
                             "table",   "list",   "header", "section", "report", "value", "日本語", "текст"};

// A page like the ones people join: a head with styles and scripts, then headings, paragraphs with inline
// markup and references, lists, tables, images, comments and now and then an SVG drawing.
std::string MakePage(std::mt19937& random, size_t targetBytes)
{
    auto word = [&] { return std::string(Words[random() % std::size(Words)]); };
    auto sentence = [&] {
        std::string text;
        const int count = 6 + static_cast<int>(random() % 14);
        for (int k = 0; k < count; ++k) {
            std::string w = word();
            switch (random() % 12) {
            case 0:
                w = "<b>" + w + "</b>";
                break;
            case 1:
                w = "<a href=\"page" + std::to_string(random() % 100) + ".html#s" + std::to_string(k) + "\">" + w +
                    "</a>";
                break;
            case 2:
                w = "<em class=\"note\">" + w + "</em>";
                break;
            case 3:
                w += " &amp; &copy; &nbsp;";
                break;
            default:
                break;
            }
            text += (k == 0 ? "" : " ") + w;
        }
        return text + ".";
    };
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + sentence() +
                       "</title>\n<style>\nbody { font-family: sans-serif; }\n.note { color: #555; }\ntable td { "
                       "padding: 2px 4px; }\n</style>\n<script>window.onload = function () { if (1 < 2 && "
                       "true) { console.log('ready'); } };</script>\n</head>\n<body class=\"article\">\n";
    int section = 0;
    while (page.size() < targetBytes) {
        page += "<h2 id=\"s" + std::to_string(++section) + "\">" + sentence() + "</h2>\n";
        const int paragraphs = 2 + static_cast<int>(random() % 5);
        for (int k = 0; k < paragraphs; ++k) {
            page += "<p>" + sentence() + " " + sentence() + "</p>\n";
        }
        switch (random() % 5) {
        case 0: {
            page += "<ul>\n";
            for (int k = 0; k < 5; ++k) {
                page += "  <li>" + sentence() + "\n";
            }
            page += "</ul>\n";
            break;
        }
        case 1: {
            page += "<table border=\"1\">\n<tr><th>Name<th>Value<th>Note\n";
            for (int k = 0; k < 8; ++k) {
                page += "<tr><td>" + word() + "<td align=right>" + std::to_string(random() % 10000) + "<td>" +
                        sentence() + "\n";
            }
            page += "</table>\n";
            break;
        }
        case 2:
            page += "<p><img src=\"images/pic" + std::to_string(random() % 50) + ".png\" alt=\"" + word() +
                    "\" width=\"320\" height=\"200\"><br>" + sentence() + "</p>\n<!-- figure " +
                    std::to_string(section) + " -->\n";
            break;
        case 3:
            page += "<div class=\"figure\"><svg viewBox=\"0 0 100 100\" width=\"100\"><circle cx=\"50\" cy=\"50\" "
                    "r=\"40\" fill=\"#fc0\"/><text x=\"10\" y=\"90\">" +
                    word() + "</text></svg></div>\n";
            break;
        default:
            page += "<blockquote><p>" + sentence() + "</p></blockquote>\n";
            break;
        }
    }
    return page + "</body>\n</html>\n";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of processor time, all threads
};

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Timing TimeIt(int runs, const std::function<void()>& work)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        const double cpuStarted = CpuSeconds();
        work();
        cpu.push_back(CpuSeconds() - cpuStarted);
        wall.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    }
    return {Median(wall), Median(cpu)};
}

// The whole job of the command line with a given number of jobs, writing to a file.
Timing TimeJob(int runs, const std::vector<std::string>& paths, unsigned jobs, bool keepLook = false)
{
    const fs::path output = fs::temp_directory_path() / "tarvello-bench-output.html";
    tarvello::join::StreamingJoinSettings settings;
    settings.engine.jobs = jobs;
    settings.options.keepLook = keepLook;
    const Timing timing = TimeIt(runs, [&] {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        tarvello::join::JoinFiles(
            paths, [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); },
            settings);
    });
    fs::remove(output);
    return timing;
}

void Measure(const char* name, const std::vector<std::string>& paths, const std::vector<std::string>& pages, int runs)
{
    size_t bytes = 0;
    for (const auto& page : pages) {
        bytes += page.size();
    }
    const double megabytes = static_cast<double>(bytes) / 1e6;
    const double files = static_cast<double>(pages.size());
    const Timing parse = TimeIt(runs, [&] {
        for (const auto& page : pages) {
            const auto document = tarvello::engine::HtmlDocument::Parse(page);
        }
    });
    const unsigned processors = tarvello::engine::HtmlEngine::WorkersFor(0);
    // One job and all of them in turn, so that a drift of the machine's speed falls on both alike; the
    // speed-up is the median of the runs' own ratios.
    std::vector<Timing> ones;
    std::vector<Timing> alls;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        ones.push_back(TimeJob(1, paths, 1));
        alls.push_back(TimeJob(1, paths, processors));
        ratios.push_back(ones.back().wall / alls.back().wall);
    }
    auto median = [](const std::vector<Timing>& timings) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Timing& timing : timings) {
            wall.push_back(timing.wall);
            cpu.push_back(timing.cpu);
        }
        return Timing{Median(wall), Median(cpu)};
    };
    const Timing one = median(ones);
    const Timing all = median(alls);
    std::printf("%s: %zu files, %.1f MB\n", name, pages.size(), megabytes);
    auto line = [&](const char* what, const Timing& timing) {
        std::printf("  %-22s wall %6.1f MB/s %7.1f files/s (%3.0f%% of parse-only) | processor %6.1f MB/s\n", what,
                    megabytes / timing.wall, files / timing.wall, 100.0 * parse.wall / timing.wall,
                    megabytes / timing.cpu);
    };
    line("parse-only, one core", parse);
    line("whole job, 1 job", one);
    char label[64];
    std::snprintf(label, sizeof label, "whole job, %u jobs", processors);
    line(label, all);
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %u jobs against 1: %.2f times the speed (median of the runs' ratios; %.2f to %.2f)\n", processors,
                Median(ratios), ratios.front(), ratios.back());
    const Timing look = TimeJob(runs, paths, processors, true);
    std::snprintf(label, sizeof label, "keep-look, %u jobs", processors);
    line(label, look);
    std::printf("  keep-look against the plain job: %.0f%% of its speed (wall), %.0f%% (processor)\n",
                100.0 * all.wall / look.wall, 100.0 * all.cpu / look.cpu);
}

void MeasureDeep(const char* name, const fs::path& path, const std::string& page, int runs)
{
    const Timing parse = TimeIt(runs, [&] { const auto document = tarvello::engine::HtmlDocument::Parse(page); });
    const Timing job = TimeIt(runs, [&] {
        size_t written = 0;
        tarvello::join::JoinFiles({path.string()}, [&](std::string_view piece) { written += piece.size(); });
    });
    std::printf("%s: parse-only %.2f s, whole job %.2f s (wall clock)\n", name, parse.wall, job.wall);
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int k = 0; k < times; ++k) {
        out += text;
    }
    return out;
}

// What one run of tarvello-join took, from the operating system's accounting of the finished process.
struct ProcessFigures {
    double wall = 0;
    double cpu = 0;
    double peakMegabytes = 0;
    int status = -1;
};

ProcessFigures RunJoiner(const std::string& joiner, const std::vector<std::string>& paths)
{
    std::vector<std::string> arguments = {joiner, "-o", (fs::temp_directory_path() / "tarvello-bench-joined.html")};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The peak is read from the process's own high-water mark while it runs, once it runs the joiner: the
    // system's accounting of a finished child (wait4's ru_maxrss) counts the benchmark's memory that the
    // fork copied before the exec, which would swamp the joiner's own.
    const std::string exe = "/proc/" + std::to_string(child) + "/exe";
    const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
    const fs::path joinerPath = fs::canonical(joiner);
    double peakKilobytes = 0;
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, WNOHANG, &usage) == 0) {
        std::error_code error;
        if (fs::read_symlink(exe, error) == joinerPath) {
            std::ifstream in(statusFile);
            for (std::string line; std::getline(in, line);) {
                if (line.starts_with("VmHWM:")) {
                    peakKilobytes = std::max(peakKilobytes, std::atof(line.c_str() + 6));
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ProcessFigures figures;
    figures.wall = std::chrono::duration<double>(Clock::now() - started).count();
    figures.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakMegabytes = peakKilobytes / 1024.0;
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(fs::temp_directory_path() / "tarvello-bench-joined.html");
    return figures;
}

void MeasureMemory(const std::string& joiner, const char* name, const std::vector<std::string>& paths)
{
    double largest = 0;
    double total = 0;
    for (const auto& path : paths) {
        const double megabytes = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
        largest = std::max(largest, megabytes);
        total += megabytes;
    }
    const ProcessFigures run = RunJoiner(joiner, paths);
    const double bound = 8 * largest + 50;
    std::printf("%s: %zu files, %.1f MiB, largest %.1f MiB\n", name, paths.size(), total, largest);
    std::printf("  peak %.1f MiB (%.1f times the largest), bound 8 x largest + 50 MiB = %.1f MiB: %s\n",
                run.peakMegabytes, run.peakMegabytes / largest, bound, run.peakMegabytes <= bound ? "within" : "OVER");
    std::printf("  wall %.1f s (%.1f MiB/s), processor %.1f s, exit status %d\n", run.wall, total / run.wall, run.cpu,
                run.status);
}

// The body of a generated page of about the size, on one line.
std::string OneLineBody(std::mt19937& random, size_t targetBytes)
{
    std::string page = MakePage(random, targetBytes);
    const size_t begin = page.find("<body");
    std::string body = page.substr(page.find('>', begin) + 1, page.rfind("</body>") - page.find('>', begin) - 1);
    std::erase(body, '\n');
    return body;
}

} // namespace

int main(int argc, char** argv)
{
    tarvello::engine::TuneAllocatorForParsing();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::mt19937 random(20261207);
    const fs::path folder = fs::temp_directory_path() / "tarvello-bench-corpus";
    fs::create_directories(folder);

    std::vector<std::string> pages;
    std::vector<std::string> paths;
    for (int k = 0; k < 300; ++k) {
        // Mostly small pages, some large: 2 KB to about 300 KB.
        const size_t size = 2000 + (random() % 8 == 0 ? random() % 300000 : random() % 40000);
        pages.push_back(MakePage(random, size));
        paths.push_back((folder / ("page" + std::to_string(k) + ".html")).string());
        std::ofstream(paths.back(), std::ios::binary) << pages.back();
    }
    std::vector<std::string> big = {MakePage(random, 20 * 1000 * 1000)};
    std::vector<std::string> bigPath = {(folder / "big.html").string()};
    std::ofstream(bigPath.back(), std::ios::binary) << big.back();

    // The Word route: 100 files of about 50 KB as Word saves them, through the word processor of our own.
    std::vector<std::string> wordPaths;
    for (int k = 0; k < 100; ++k) {
        wordPaths.push_back((folder / ("word" + std::to_string(k) + ".htm")).string());
        std::ofstream(wordPaths.back(), std::ios::binary)
            << tarvello::testing::WordPage("Document" + std::to_string(k), "#" + std::to_string(100000 + k), 390);
    }

    std::printf("median of %d runs\n", runs);
    Measure("corpus (300 pages)", paths, pages, runs);
    Measure("one 20 MB page", bigPath, big, runs);
    const Timing word = TimeJob(runs, wordPaths, 0);
    std::printf("Word route: 100 files of about 50 KB in %.2f s wall, %.2f s processor\n", word.wall, word.cpu);
    const std::string divs = Repeat("<div>", 100000) + "deep";
    const std::string spans = Repeat("<span>", 1000000) + "deep";
    std::ofstream(folder / "divs.html", std::ios::binary) << divs;
    std::ofstream(folder / "spans.html", std::ios::binary) << spans;
    MeasureDeep("100,000 nested <div>", folder / "divs.html", divs, runs);
    MeasureDeep("1,000,000 nested <span>", folder / "spans.html", spans, runs);

    // Memory: the command-line joiner as a process of its own.
    const std::string joiner = (fs::read_symlink("/proc/self/exe").parent_path() / "tarvello-join").string();
    if (fs::exists(joiner)) {
        std::printf("\npeak memory of tarvello-join (%u processors)\n", tarvello::engine::HtmlEngine::WorkersFor(0));
        MeasureMemory(joiner, "corpus (300 pages)", paths);
        MeasureMemory(joiner, "one 20 MB page", bigPath);
        const std::string five = (folder / "five.html").string();
        std::ofstream(five, std::ios::binary) << MakePage(random, 5 * 1000 * 1000);
        std::vector<std::string> sixty;
        for (int k = 0; k < 60; ++k) {
            sixty.push_back((folder / ("five" + std::to_string(k) + ".html")).string());
            fs::copy_file(five, sixty.back(), fs::copy_options::overwrite_existing);
        }
        MeasureMemory(joiner, "60 pages of 5 MB", sixty);
        const std::string line = (folder / "line.html").string();
        {
            std::ofstream out(line, std::ios::binary);
            const std::string body = OneLineBody(random, 4 * 1000 * 1000);
            out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>one line</title></head><body>";
            for (size_t written = 0; written < 200 * 1000 * 1000; written += body.size()) {
                out << body;
            }
            out << "</body></html>";
        }
        MeasureMemory(joiner, "one 200 MB page on one line", {line});
    }
    if (std::getenv("TARVELLO_BENCH_KEEP") == nullptr) {
        fs::remove_all(folder);
    }
    return 0;
}
