// tarvello-join: joins HTML files from the command line as "Start Joining" does, and writes the joined
// document to a file or to standard output.

#include "join/document_engine_factory.h"
#include "join/file_join.h"
#include "join/in_process_clipboard.h"
#include "join/read_whole_file.h"
#include "join/word_join.h"
#include "join/word_procedures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: tarvello-join [-o OUTPUT] FILE...
Joins HTML files into one HTML document: the body content of every FILE, in the order given, appended to
the body of one blank document, as Tarvello's "Start Joining" does.

  -o OUTPUT   write the document to OUTPUT (replaced as a whole, only once it is complete);
              without -o it goes to standard output
  -           read the list of files from standard input, one path per line
  --help      show this help and exit
  --version   show the version and exit

Exit status: 0 when every file was joined, 1 when some could not be read (they are named on standard
error, the others are still joined), 2 for bad usage or when the output cannot be written.
)";

// Every usage error exits with 2, after a hint to --help on standard error.
int BadUsage(const std::string& message)
{
    std::cerr << "tarvello-join: " << message << "\nTry 'tarvello-join --help'.\n";
    return 2;
}

// Writes everything to a file descriptor; false on failure.
bool WriteAll(int fd, std::string_view data)
{
    // Loops because write may take only part of the data; an interrupted call is retried, and any
    // other error leaves errno for the caller.
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A new file beside the target that is renamed over it once it is complete, so a failure leaves an
// existing target as it was.
class ReplacementFile {
public:
    // The target is resolved through symbolic links first, so the rename replaces the file a link
    // points to rather than the link; on error the name is used as given.
    explicit ReplacementFile(const std::string& target)
        : target_(target)
    {
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(target, error);
        if (!error) {
            target_ = canonical.string();
        }
        // The temporary file goes in the target's own folder so the final rename stays within one
        // file system; mkstemp fills in the XXXXXX and creates the file.
        const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
        temp_ = (folder.empty() ? std::filesystem::path(".") : folder) /
                (".tarvello-join-" + std::to_string(::getpid()) + "-XXXXXX");
        std::string pattern = temp_.string();
        fd_ = ::mkstemp(pattern.data());
        temp_ = pattern;
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Without a successful Commit the temporary file is removed, so a failed run leaves the target
    // as it was.
    ~ReplacementFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_) {
            ::unlink(temp_.c_str());
        }
    }

    bool Opened() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Gives the new file the target's permissions (or the usual ones), then renames it over the target.
    bool Commit()
    {
        // An existing target keeps its permission bits; a new one gets 0666 less the umask, read
        // by setting it to 0 and restoring it at once, so umask 022 gives 0644.
        struct stat info {};
        mode_t mode = 0666;
        if (::stat(target_.c_str(), &info) == 0) {
            mode = info.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode &= ~mask;
        }
        // The data is flushed to disk before the rename; fd_ is cleared on both paths so the
        // destructor does not close it a second time.
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            return false;
        }
        fd_ = -1;
        // A failed rename leaves committed_ false, so the destructor removes the temporary file.
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace

// A list that holds a file saved by Word goes through the word processor, as in the program: its job file
// lives in a private folder of its own that is removed afterwards.
std::vector<tarvello::join::JoinFailure> JoinThroughWord(const std::vector<std::string>& paths,
                                                         const tarvello::join::FileJoinOptions& options,
                                                         const std::function<void(std::string_view)>& write)
{
    namespace fs = std::filesystem;
    // mkdtemp fills in the XXXXXX with a new folder; paths is not empty here because main refuses
    // an empty list.
    std::string folder = (fs::temp_directory_path() / "tarvello-join-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return {{paths.front(), std::string("cannot make a temporary folder: ") + std::strerror(errno)}};
    }
    const std::string jobFile = folder + "/join.html";
    tarvello::join::InProcessClipboard clipboard;
    tarvello::join::DocumentEngineFactory factory(clipboard);
    tarvello::join::WordProcedures word(factory, [] {});
    // Progress is reported once, as step 1 of 1, for the whole word processor job.
    if (options.progress) {
        options.progress(1, 1, "through the word processor");
    }
    auto failures = tarvello::join::JoinThroughWord(paths, word, jobFile);
    std::error_code error;
    // The job file exists only when some start or append succeeded; a failure to read it is
    // reported against the job file, not a listed file.
    if (fs::exists(jobFile, error)) {
        try {
            write(tarvello::join::ReadFileBytes(jobFile));
        } catch (const std::exception& failure) {
            failures.push_back({jobFile, failure.what()});
        }
    }
    // Removal errors go into error and are ignored, so cleanup neither throws nor changes the exit
    // status.
    fs::remove_all(folder, error);
    return failures;
}

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    std::string output;
    bool fromStdin = false;
    bool noMoreOptions = false;
    // Options count only before --; after it every argument, including - and anything starting
    // with -, is a file path.
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (!noMoreOptions && arg == "--help") {
            std::cout << Usage;
            return 0;
        }
        if (!noMoreOptions && arg == "--version") {
            std::cout << "tarvello-join " << TARVELLO_VERSION << "\n";
            return 0;
        }
        if (!noMoreOptions && arg == "--") {
            noMoreOptions = true;
        } else if (!noMoreOptions && (arg == "-o" || arg == "--output")) {
            if (k + 1 >= argc) {
                return BadUsage("option " + arg + " needs a file name");
            }
            output = argv[++k];
        } else if (!noMoreOptions && arg.starts_with("--output=")) {
            output = arg.substr(9);
        } else if (!noMoreOptions && arg == "-") {
            fromStdin = true;
        } else if (!noMoreOptions && arg.size() > 1 && arg[0] == '-') {
            // Reached only by arguments longer than one character that start with -, so a lone -
            // never lands here.
            return BadUsage("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    // Paths from standard input come after those on the command line; a trailing carriage return
    // is dropped for CRLF lists, and blank lines are skipped.
    if (fromStdin) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                paths.push_back(line);
            }
        }
    }
    if (paths.empty()) {
        return BadUsage("no files to join");
    }
    if (output == "") {
        output.clear();
    }

    std::unique_ptr<ReplacementFile> file;
    // Without -o the document streams to standard output as it grows; with it, into the temporary
    // file, which reaches the target only on Commit.
    int fd = STDOUT_FILENO;
    if (!output.empty()) {
        file = std::make_unique<ReplacementFile>(output);
        if (!file->Opened()) {
            std::cerr << "tarvello-join: cannot write " << output << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        fd = file->Fd();
    }

    bool writeFailed = false;
    int writeError = 0;
    tarvello::join::FileJoinOptions options;
    // Progress goes to standard error only when that is a terminal; \r rewrites one line, and file
    // 3 of 8 shows 37% by integer division.
    if (::isatty(STDERR_FILENO) != 0) {
        options.progress = [](size_t i, size_t count, const std::string&) {
            std::cerr << "\rJoining file " << i << " of " << count << " (" << (i * 100 / count) << "%)" << std::flush;
        };
    }
    // After the first failed write, later pieces are dropped and its errno is kept, so the join
    // still finishes and reports its file failures.
    const auto write = [&](std::string_view piece) {
        if (!writeFailed && !WriteAll(fd, piece)) {
            writeFailed = true;
            writeError = errno;
        }
    };
    // The route is chosen once for the whole list, by TakesWordRoute's scan, before any output is
    // written.
    const auto failures = tarvello::join::TakesWordRoute(paths) ? JoinThroughWord(paths, options, write)
                                                                : tarvello::join::JoinFiles(paths, write, options);
    if (options.progress) {
        std::cerr << "\n";
    }
    for (const auto& failure : failures) {
        std::cerr << "tarvello-join: " << failure.path << ": " << failure.reason << "\n";
    }
    // Commit runs only when every piece was written; otherwise the ReplacementFile destructor
    // removes the partial file, and a write failure exits 2 even when files also failed.
    if (!writeFailed && file != nullptr && !file->Commit()) {
        writeFailed = true;
        writeError = errno;
    }
    if (writeFailed) {
        std::cerr << "tarvello-join: cannot write " << (output.empty() ? "standard output" : output) << ": "
                  << std::strerror(writeError) << "\n";
        return 2;
    }
    // 1 when any file or the job reported a failure, even though the rest of the document was
    // written.
    return failures.empty() ? 0 : 1;
}
