// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

// tarvello-join: joins HTML files from the command line as "Start Joining" does, and writes the joined
// document to a file or to standard output.

#include "cli/pdf_printer.h"
#include "core/ascii.h"
#include "core/interrupt_cleanup.h"
#include "core/replacement_file.h"
#include "engine/allocator_tuning.h"
#include "join/streaming_join.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: tarvello-join [OPTION]... [-o OUTPUT] FILE...
Joins HTML files into one HTML document: the body content of every FILE, in the order given, appended to
the body of one blank document, as Tarvello's "Start Joining" does.

  -o, --output OUTPUT  write the document to OUTPUT (replaced as a whole, only once it is complete);
                       without -o it goes to standard output
      --pdf            write the document as PDF, printed by the preview's browser engine on the
                       locale's paper (A4 or Letter); an OUTPUT ending in .pdf means this too
      --page-breaks    start each file on a new page in print
      --toc            put a table of contents with each file and its headings at the top
  -j, --jobs N         prepare N files at once (default: one per processor)
      --keep-look      keep each file's look: every file becomes a part of the document with its own
                       style sheets, which apply to that part only; relative addresses are written for
                       where OUTPUT lies (or the current folder); links between the files and ids work
                       inside the document
      --embed          put the pictures, fonts and SVG the document shows inside it (data: addresses,
                       at most 16 MB each), so that the document alone shows them anywhere
  -                    read the list of files from standard input, one path per line
  -0, --null           the list read with - is separated by NUL characters, as find -print0 writes it,
                       so that names may hold line breaks
  --help               show this help and exit
  --version            show the version and exit

Exit status: 0 when every file was joined, 1 when some could not be read (they are named on standard
error, the others are still joined), 2 for bad usage or when the output cannot be written.
)";

// A message as it is shown on a terminal: control characters (a line break in a file name, an escape
// sequence) are written as escapes, so that a name can neither split a message nor command the terminal.
std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            static constexpr char Hex[] = "0123456789abcdef";
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

void Report(std::string_view message)
{
    std::cerr << "tarvello-join: " << Printable(message) << "\n";
}

int BadUsage(const std::string& message)
{
    Report(message);
    std::cerr << "Try 'tarvello-join --help'.\n";
    return 2;
}

// The list of files given on standard input: one per line, or separated by NUL characters.
void ReadList(std::istream& in, bool nulSeparated, std::vector<std::string>& paths)
{
    std::string entry;
    while (std::getline(in, entry, nulSeparated ? '\0' : '\n')) {
        if (!nulSeparated && !entry.empty() && entry.back() == '\r') {
            entry.pop_back();
        }
        if (!entry.empty()) {
            paths.push_back(entry);
        }
    }
}

std::optional<unsigned> JobCount(const std::string& text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 1024) {
        return std::nullopt;
    }
    return value;
}

// Where the document goes: standard output, or a file that is replaced once the document is complete.
class Output {
public:
    explicit Output(const std::string& path)
    {
        if (!path.empty()) {
            file_ = std::make_unique<tarvello::ReplacementFile>(path);
        }
    }

    // The file that becomes the output, "" for standard output.
    std::string NewFilePath() const { return file_ != nullptr ? file_->TemporaryPath() : std::string(); }

    void Write(std::string_view piece)
    {
        if (!failure_.empty()) {
            return;
        }
        try {
            if (file_ != nullptr) {
                file_->Write(piece);
            } else {
                WriteToStandardOutput(piece);
            }
        } catch (const std::exception& failure) {
            failure_ = failure.what();
        }
    }

    // Empty when the whole document was written.
    std::string Finish()
    {
        if (failure_.empty() && file_ != nullptr) {
            try {
                file_->Commit();
            } catch (const std::exception& failure) {
                failure_ = failure.what();
            }
        }
        return failure_;
    }

private:
    static void WriteToStandardOutput(std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, data.data(), data.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::runtime_error(std::string("Cannot write standard output: ") + std::strerror(errno) + ".");
            }
            data.remove_prefix(static_cast<size_t>(written));
        }
    }

    std::unique_ptr<tarvello::ReplacementFile> file_;
    std::string failure_;
};

// The new files of an unfinished run, removed when a signal stops the program: the output's and the document
// that is printed. Filled in before the handlers are installed.
char removedOnStop[2][4096];

void RemoveAndStop(int signal)
{
    for (const char* path : removedOnStop) {
        if (path[0] != '\0') {
            ::unlink(path);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void RemoveOnStop(int slot, const std::string& path)
{
    if (path.size() < sizeof removedOnStop[slot]) {
        std::copy(path.begin(), path.end(), removedOnStop[slot]);
        removedOnStop[slot][path.size()] = '\0';
    }
}

bool IsPdfName(const std::string& path)
{
    return path.size() >= 4 &&
           tarvello::EqualsIgnoringAsciiCase(std::string_view(path).substr(path.size() - 4), ".pdf");
}

// The joined document that a PDF is printed from: a new file beside the output, so that the document's
// relative addresses lead where they would from a document saved there (in the temporary folder when the PDF
// goes to standard output). Removed with the object.
class DocumentFile {
public:
    explicit DocumentFile(const std::string& output)
    {
        std::error_code error;
        std::filesystem::path folder =
            output.empty() ? std::filesystem::temp_directory_path(error) : std::filesystem::path(output).parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        std::string pattern =
            (std::filesystem::absolute(folder, error).lexically_normal() / ".tarvello-join-XXXXXX.htm").string();
        fd_ = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd_ < 0) {
            throw std::runtime_error("Cannot write the document to print in \"" + folder.string() +
                                     "\": " + std::strerror(errno) + ".");
        }
        path_ = pattern;
    }
    ~DocumentFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        ::unlink(path_.c_str());
    }
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    const std::string& Path() const { return path_; }

    void Write(std::string_view data)
    {
        while (failure_.empty() && !data.empty()) {
            const ssize_t written = ::write(fd_, data.data(), data.size());
            if (written < 0 && errno != EINTR) {
                failure_ = "Cannot write the document to print \"" + path_ + "\": " + std::strerror(errno) + ".";
            } else if (written > 0) {
                data.remove_prefix(static_cast<size_t>(written));
            }
        }
    }

    // Empty when the whole document was written.
    std::string Finish()
    {
        if (::close(fd_) != 0 && failure_.empty()) {
            failure_ = "Cannot write the document to print \"" + path_ + "\": " + std::strerror(errno) + ".";
        }
        fd_ = -1;
        return failure_;
    }

private:
    std::string path_;
    int fd_ = -1;
    std::string failure_;
};

// The folder of the running program.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// Prints the document with the preview's browser engine, without a window, and writes the PDF to out.
// Empty when it was written; else why not. The printing module lies beside the program, or in the
// program's folder of the installed layout.
std::string PrintToPdf(const std::string& documentPath, Output& out, const char* program,
                       void (*progress)(int printed, int pieces))
{
    const std::filesystem::path folder = ProgramFolder();
    void* module = nullptr;
    std::string reasons;
    for (const std::filesystem::path& candidate :
         {folder / PdfModuleFile, folder / ".." / "lib" / "tarvello" / PdfModuleFile}) {
        module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) {
            break;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + ::dlerror();
    }
    if (module == nullptr) {
        return "The PDF printer could not be loaded: " + reasons + ".";
    }
    const auto print = reinterpret_cast<TarvelloPrintToPdf>(::dlsym(module, PrintToPdfSymbol));
    if (print == nullptr) {
        return std::string("The PDF printer could not be loaded: ") + ::dlerror() + ".";
    }
    char error[1024] = {};
    const auto write = [](void* context, const char* data, std::size_t size) {
        static_cast<Output*>(context)->Write(std::string_view(data, size));
    };
    // The module stays loaded: the engine's threads may outlive the call.
    return print(documentPath.c_str(), program, write, &out, progress, error, sizeof error) == 0 ? std::string()
                                                                                                 : error;
}

} // namespace

int main(int argc, char** argv)
{
    tarvello::engine::TuneAllocatorForParsing();
    std::vector<std::string> paths;
    std::string output;
    bool fromStdin = false;
    bool nulSeparated = false;
    bool noMoreOptions = false;
    bool pdf = false;
    tarvello::join::StreamingJoinSettings settings;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        auto value = [&](std::string& into) {
            if (k + 1 >= argc) {
                return false;
            }
            into = argv[++k];
            return true;
        };
        std::string jobs;
        if (noMoreOptions || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!noMoreOptions && arg == "-") {
                fromStdin = true;
            } else {
                paths.push_back(arg);
            }
        } else if (arg == "--help") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "tarvello-join " << TARVELLO_VERSION << "\n";
            return 0;
        } else if (arg == "--pdf") {
            pdf = true;
        } else if (arg == "--page-breaks") {
            settings.options.pageBreaks = true;
        } else if (arg == "--toc") {
            settings.options.tableOfContents = true;
        } else if (arg == "--keep-look") {
            settings.options.keepLook = true;
        } else if (arg == "--embed") {
            settings.options.embed = true;
        } else if (arg == "--") {
            noMoreOptions = true;
        } else if (arg == "-0" || arg == "--null") {
            nulSeparated = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(output)) {
                return BadUsage("option " + arg + " needs a file name");
            }
        } else if (arg.starts_with("--output=")) {
            output = arg.substr(9);
        } else if (arg == "-j" || arg == "--jobs" || arg.starts_with("--jobs=")) {
            if (arg.starts_with("--jobs=")) {
                jobs = arg.substr(7);
            } else if (!value(jobs)) {
                return BadUsage("option " + arg + " needs a number");
            }
            const auto count = JobCount(jobs);
            if (!count) {
                return BadUsage("option " + arg + " needs a number from 1 to 1024, not '" + jobs + "'");
            }
            settings.engine.jobs = *count;
        } else {
            return BadUsage("unknown option " + arg);
        }
    }
    if (fromStdin) {
        ReadList(std::cin, nulSeparated, paths);
    }
    if (paths.empty()) {
        return BadUsage("no files to join");
    }

    // A file size limit makes a write fail (and be reported) instead of ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    pdf = pdf || IsPdfName(output);
    if (!output.empty()) {
        const size_t slash = output.rfind('/');
        settings.documentFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    }
    // Interrupted, the program removes the partial output it may have named and ends with 128 + signal.
    tarvello::InterruptCleanup::Install();
    std::optional<Output> out;
    std::optional<DocumentFile> document; // the HTML that is printed, for a PDF
    try {
        out.emplace(output);
        if (pdf) {
            document.emplace(output);
        }
    } catch (const std::exception& failure) {
        Report(failure.what());
        return 2;
    }
    if (document) {
        // The printed document's relative addresses lead from where it is written.
        settings.documentFolder = std::filesystem::path(document->Path()).parent_path().string();
    }
    RemoveOnStop(0, out->NewFilePath());
    if (document) {
        RemoveOnStop(1, document->Path());
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, RemoveAndStop);
    }
    const bool showProgress = ::isatty(STDERR_FILENO) != 0;
    if (showProgress) {
        settings.progress = [](size_t i, size_t count, const std::string&) {
            std::cerr << "\rJoining file " << i << " of " << count << " (" << (i * 100 / count) << "%)" << std::flush;
        };
    }
    std::vector<tarvello::join::JoinFailure> failures;
    try {
        failures = tarvello::join::JoinFiles(
            paths,
            [&](std::string_view piece) {
                if (document) {
                    document->Write(piece);
                } else {
                    out->Write(piece);
                }
            },
            settings);
    } catch (const std::exception& failure) {
        // The job could not run at all; the output is left as it was.
        if (showProgress) {
            std::cerr << "\n";
        }
        Report(failure.what());
        return 2;
    }
    if (showProgress) {
        std::cerr << "\n";
    }
    for (const auto& failure : failures) {
        Report((failure.path.empty() ? "" : failure.path + ": ") + failure.reason);
    }
    if (document) {
        if (showProgress) {
            std::cerr << "Making the PDF..." << std::flush;
        }
        std::string failure = document->Finish();
        if (failure.empty()) {
            // A large document prints in pieces, counted on the same line.
            const auto progress = [](int printed, int pieces) {
                if (pieces > 1) {
                    std::cerr << "\rMaking the PDF... " << printed << " of " << pieces << " pieces" << std::flush;
                }
            };
            failure = PrintToPdf(document->Path(), *out, argv[0], showProgress ? +progress : nullptr);
        }
        if (showProgress) {
            std::cerr << "\n";
        }
        if (!failure.empty()) {
            std::cerr << "tarvello-join: " << failure << "\n";
            return 2;
        }
    }
    if (const std::string failure = out->Finish(); !failure.empty()) {
        Report(failure);
        return 2;
    }
    return failures.empty() ? 0 : 1;
}
