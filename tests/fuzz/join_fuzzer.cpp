// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: any bytes as the content of one to three files, joined by both drivers of the one job:
// "Start Joining" as the window runs it (scripted windows, the job file in a temporary folder) and the
// command line's streaming driver, once plain and once keeping each file's look with its pictures embedded
// (the files' addresses and style sheets then lead to the other inputs). Both drivers must give the same
// bytes, and valid UTF-8. The input is split at the byte sequence "\n--\n" so the fuzzer can build lists of
// files. The whole input, parsed as one page that is handed over to fresh parsers wherever possible, must
// give the bytes of the whole parse, and where the check says its body content reparses alike, the parse of
// that content in a body must give it back unchanged.

#include "core/ascii.h"
#include "engine/body_content_stream.h"
#include "engine/html_document.h"
#include "engine/reparse_check.h"
#include "engine/unicode_text.h"
#include "join/start_joining.h"
#include "join/streaming_join.h"
#include "join/word_procedures.h"
#include "support/main_window_harness.h"
#include "word/document_engine_factory.h"
#include "word/in_process_clipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarvello;

class CapturedWindows final : public join::JoinWindows {
public:
    void SetProgress(int) override {}
    void SetText3(std::string text) override { text3 = std::move(text); }
    const std::string& Text3() override { return text3; }
    void SetText2(const std::string& text) override { text2 = text; }
    void ShowPreviewWindow() override {}
    void HideMainWindow() override {}
    std::string text3, text2;
};

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvello-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

} // namespace

// Whether the text holds markup that the tokenizer reads as a bogus comment.
bool HasBogusComment(std::string_view text)
{
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        const auto startsWith = [&](std::string_view lower) { return StartsWithIgnoringAsciiCase(rest, lower); };
        const auto isLetter = [](char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; };
        if (rest.starts_with('?') ||
            (rest.starts_with('!') && !startsWith("!--") && !startsWith("!doctype") && !startsWith("![cdata[")) ||
            (rest.starts_with('/') && rest.size() > 1 && !isLetter(rest[1]) && rest[1] != '>')) {
            return true;
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    size_t at = 0;
    for (bool last = false; !last;) {
        size_t separator = paths.size() < 2 ? input.find("\n--\n", at) : std::string_view::npos;
        last = separator == std::string_view::npos;
        const std::string_view page = input.substr(at, last ? std::string_view::npos : separator - at);
        paths.push_back(Folder() + "/" + std::to_string(paths.size() + 1) + ".htm");
        std::ofstream(paths.back(), std::ios::binary | std::ios::trunc)
            .write(page.data(), static_cast<std::streamsize>(page.size()));
        at = separator + 4;
    }

    const auto limit = std::chrono::seconds(5);
    for (const bool options : {false, true}) {
        join::StreamingJoinSettings settings;
        settings.engine = {limit, 1};
        settings.options.keepLook = options;
        settings.options.embed = options;
        settings.documentFolder = Folder(); // where the window's preview shows it
        const std::string streamed = join::JoinedDocumentText(paths, nullptr, settings);

        testing::MainWindowHarness window;
        window.fake.environment.variables["TEMP"] = Folder();
        for (const std::string& path : paths) {
            window.list.Append(path);
        }
        word::InProcessClipboard clipboard;
        word::DocumentEngineFactory wordProcessor(clipboard);
        join::WordProcedures wordRoute(wordProcessor, [] {});
        CapturedWindows windows;
        join::StartJoining(window.context, wordRoute, windows, settings.options, {limit, 2});

        if (windows.text2 != streamed) {
            __builtin_trap(); // both drivers give the same document
        }
        if (!engine::IsValidUtf8(streamed)) {
            __builtin_trap(); // the joined document is always UTF-8
        }
    }
    // Content the check passes, as a whole and part by part, comes out of a parse in a body unchanged.
    const std::string html(input);
    for (const engine::QuirksMode mode : {engine::QuirksMode::Quirks, engine::QuirksMode::NoQuirks}) {
        const engine::BodyContext target{"body", mode};
        try {
            const engine::HtmlDocument document = engine::HtmlDocument::Parse(html);
            const std::string content = engine::BodyContent(document);
            if (engine::ReparsesAlike(document.Body(), target) && engine::TextReparsesAlike(content, true) &&
                engine::SerializedBodyFragment(content, target, {}) != content) {
                __builtin_trap();
            }
            engine::ParseLimits everywhere;
            everywhere.segmentSize = 1;
            std::string parts;
            bool alike = true;
            engine::BodyContentStream stream = engine::BodyContentStream::ForDocumentCheckedFor(
                target,
                [&](std::string_view part, bool reparsesAlike) {
                    parts += part;
                    alike = alike && reparsesAlike;
                },
                everywhere);
            stream.Add(html);
            stream.Finish();
            if (alike && engine::SerializedBodyFragment(parts, target, {}) != parts) {
                __builtin_trap();
            }
        } catch (const std::runtime_error&) {
        }
    }
    // The page parsed as a stream that hands over to a fresh parser wherever it can gives the bytes of the
    // whole parse, except for a bogus comment ("<!x>", "<?x>", "</ x>"): after more than one piece of input
    // MyHTML keeps its ">" in the comment, and the stream feeds several pieces where the whole parse of a
    // short page feeds one (a known difference, in the README).
    if (HasBogusComment(html)) {
        return 0;
    }
    std::string whole;
    std::string streamed;
    try {
        whole = engine::BodyContent(engine::HtmlDocument::Parse(html));
    } catch (const std::runtime_error& failure) {
        whole = failure.what();
    }
    try {
        engine::ParseLimits everywhere;
        everywhere.segmentSize = 1;
        engine::BodyContentStream stream =
            engine::BodyContentStream::ForDocument([&](std::string_view part) { streamed += part; }, everywhere);
        stream.Add(html.substr(0, html.size() / 2));
        stream.Add(html.substr(html.size() / 2));
        stream.Finish();
    } catch (const std::runtime_error& failure) {
        streamed = failure.what();
    }
    if (whole != streamed) {
        __builtin_trap(); // a stream writes what the whole parse writes
    }
    (void)engine::Utf16ToUtf8(input, false);
    (void)engine::RepairUtf8(input);
    return 0;
}
