// Runs the built program in a scratch folder.
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "line_ends.h"

namespace {

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

// Only guards against a hang: a run that works ends in well under a second.
constexpr auto QUESTION_PATIENCE = std::chrono::seconds(10);

// The end of the question, as it is on the screen.
const std::string QUESTION_END = "(Y/N)? ";

// The count after a mark such as "<zeros:", and the content after the ">".
std::pair<long long, std::string> counted(const std::string& content, std::size_t mark_size) {
    std::size_t end = content.find('>');
    return {std::stoll(content.substr(mark_size, end - mark_size)), content.substr(end + 1)};
}

// A file whose first `zeros` bytes are a hole, then `tail`.
void write_sparse_file(const fs::path& path, long long zeros, const std::string& tail) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool made = fd >= 0 && ftruncate(fd, zeros) == 0 &&
                pwrite(fd, tail.data(), tail.size(), zeros) == static_cast<ssize_t>(tail.size());
    if (fd >= 0) close(fd);
    if (!made) ADD_FAILURE() << "could not make the sparse file " << path << ": " << std::strerror(errno);
}

// The FIFOs the harness reads during a run: the reading end of each, by
// name, which never waits (O_NONBLOCK), and is closed with the run.
using Readers = std::map<std::string, int>;

void lay_out_entry(const fs::path& folder, const fs::path& path, const std::string& content,
                   Readers* readers = nullptr) {
    if (content.rfind("<zeros:", 0) == 0) {
        auto [zeros, tail] = counted(content, 7);
        write_sparse_file(path, zeros, tail);
    } else if (content.rfind("<repeat:", 0) == 0) {
        auto [copies, text] = counted(content, 8);
        std::ofstream file(path, std::ios::binary);
        for (long long copy = 0; copy < copies; ++copy) file << text;
    } else if (content == "<dir>")
        fs::create_directory(path);
    else if (content == "<fifo>")
        mkfifo(path.c_str(), 0644);
    else if (content == "<fifo:read>") {
        mkfifo(path.c_str(), 0644);
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || readers == nullptr)
            ADD_FAILURE() << "could not hold the FIFO " << path << " open for reading";
        else
            (*readers)[path.filename().string()] = fd;
    } else if (content.rfind("<link:", 0) == 0)
        fs::create_symlink(content.substr(6, content.size() - 7), path);
    else if (content.rfind("<hardlink:", 0) == 0)
        fs::create_hard_link(folder / content.substr(10, content.size() - 11), path);
    else if (content.rfind("<ro>", 0) == 0) {
        write_file(path, content.substr(4));
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else if (content.rfind("<wo>", 0) == 0) {
        write_file(path, content.substr(4));
        fs::permissions(path, fs::perms::owner_write);
    } else if (content.rfind("<mode:", 0) == 0) {
        std::size_t end = content.find('>');
        write_file(path, content.substr(end + 1));
        chmod(path.c_str(), static_cast<mode_t>(std::stoul(content.substr(6, end - 6), nullptr, 8)));
    } else
        write_file(path, content);
}

void lay_out(const fs::path& folder, const Folder& files, Readers* readers) {
    for (const auto& [name, content] : files) lay_out_entry(folder, folder / name, content, readers);
}

// Adds to `received` what has been written into each FIFO the harness
// reads, without waiting, so that a run that writes more than a FIFO holds
// goes on; `closing`: the run is over, and the FIFOs are closed.
void take_from_fifos(Readers* readers, std::map<std::string, std::string>* received, bool closing) {
    for (auto& [name, fd] : *readers) {
        char chunk[1 << 16];
        for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
            (*received)[name].append(chunk, static_cast<std::size_t>(got));
        if (closing) close(fd);
    }
    if (closing) readers->clear();
}

// Replaces entries in one step each, as a rename does, so that the program
// never sees a name missing.
void lay_out_over(const fs::path& folder, const Folder& files) {
    for (const auto& [name, content] : files) {
        fs::path beside = folder / ".swap";
        lay_out_entry(folder, beside, content);
        fs::rename(beside, folder / name);
    }
}

Folder look_at(const fs::path& folder, const std::map<std::string, std::string>& received) {
    Folder left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            left[name] = "<link:" + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            left[name] = "<dir>";
        else if (entry.is_fifo())
            left[name] = "<fifo>" + (received.count(name) ? received.at(name) : "");
        else if (struct stat info; stat(entry.path().c_str(), &info) == 0 && info.st_size > LARGEST_HELD)
            left[name] = "<size:" + std::to_string(info.st_size) + ">";
        else {
            // A write-only file is read all the same, when the harness is not root.
            if ((entry.status().permissions() & fs::perms::owner_read) == fs::perms::none)
                fs::permissions(entry.path(), fs::perms::owner_read, fs::perm_options::add);
            left[name] = read_file(entry.path());
        }
    }
    return left;
}

// Hands the folder and everything in it to the ordinary user.
void give_to_nobody(const fs::path& folder) {
    lchown(folder.c_str(), NOBODY, NOGROUP);
    for (const auto& entry : fs::directory_iterator(folder)) lchown(entry.path().c_str(), NOBODY, NOGROUP);
}

// A pipe whose ends are closed on exec; the child's end is duplicated onto
// its standard stream, which keeps it open.
struct Pipe {
    int read_end = -1, write_end = -1;
};

Pipe make_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    return {ends[0], ends[1]};
}

void close_if_open(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// In the child: reports a failed step to the harness and ends.
[[noreturn]] void child_failed(int report, const char* step) {
    char text[200];
    int length = std::snprintf(text, sizeof text, "%s: %s", step, std::strerror(errno));
    if (length > 0 && write(report, text, static_cast<std::size_t>(length)) < 0) _exit(126);
    _exit(126);
}

// In the child: opens a standard stream's file and reports a failure.
int open_or_fail(int report, const fs::path& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) child_failed(report, path.c_str());
    return fd;
}

// Writes what it can of `bytes` from `*sent` on, without waiting, and
// without the harness dying of SIGPIPE if the program has gone.
bool write_some(int fd, const std::string& bytes, std::size_t* sent) {
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    ssize_t put = write(fd, bytes.data() + *sent, bytes.size() - *sent);
    sigaction(SIGPIPE, &saved, nullptr);
    if (put > 0) *sent += static_cast<std::size_t>(put);
    return put >= 0 || errno == EAGAIN || errno == EINTR;
}

// The program a variable of the environment names. Without one, a name
// that can't start, and that says what to set when a run fails to start it:
// a program's tables may name it as they are built, before any test runs.
std::string named_by(const char* variable) {
    const char* chosen = std::getenv(variable);
    return chosen && *chosen ? chosen : std::string("(") + variable + " not set)";
}

}  // namespace

std::string program_path() { return named_by("QUELP_PROGRAM"); }

std::string encoder_path() { return named_by("QUELP_ENCODE_PROGRAM"); }

std::string program_runner() {
    const char* runner = std::getenv("QUELP_RUNNER");
#ifdef QUELP_EMULATOR
    if (!runner) runner = QUELP_EMULATOR;
#endif
    return runner ? runner : "";
}

// Preloads `library` into the program, beside any preloaded already. An
// emulator passes its own environment on to the program it runs, but takes
// a preloaded library for itself: the program's is set apart.
void preload(const char* library) {
    static std::string libraries;
    libraries += (libraries.empty() ? "" : ":") + std::string(library);
    if (program_runner().empty())
        setenv("LD_PRELOAD", libraries.c_str(), 1);
    else
        setenv("QEMU_SET_ENV", ("LD_PRELOAD=" + libraries).c_str(), 1);
    // AddressSanitizer wants its own library loaded first, and a preloaded
    // one comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

bool preload_appearing_file(const std::string& name, const std::string& bytes) {
    if (testing_windows_build()) return name == QUELP_WINE_APPEARING_NAME && bytes == QUELP_WINE_APPEARING_BYTES;
    setenv("QUELP_APPEARING_NAME", name.c_str(), 1);
    setenv("QUELP_APPEARING_BYTES", bytes.c_str(), 1);
    preload(QUELP_APPEARING_FILE);
    return true;
}

// Makes the program's close of `fd` fail; a Windows build's can't be made to.
bool preload_failing_close(int fd) {
    if (testing_windows_build()) return false;
    setenv("QUELP_FAILING_CLOSE", std::to_string(fd).c_str(), 1);
    preload(QUELP_FAILING_CLOSE);
    return true;
}

std::vector<std::string> program_command(const std::string& program) {
    std::vector<std::string> words;
    std::string runner = program_runner();
    for (std::size_t at = 0; at < runner.size();) {
        std::size_t end = runner.find(' ', at);
        if (end == std::string::npos) end = runner.size();
        if (end > at) words.push_back(runner.substr(at, end - at));
        at = end + 1;
    }
    words.push_back(program);
    return words;
}

bool testing_windows_build() {
    const char* system = std::getenv("QUELP_SYSTEM");
    return system && std::string(system) == "windows";
}

std::string as_written(const std::string& text) { return testing_windows_build() ? with_crlf(text) : text; }

namespace {

// The harness's side of one run: its scratch folder, with the work folder
// the program runs in and the files of its standard streams beside it, and
// the FIFOs the harness reads.
struct Stage {
    ScratchDir scratch;
    fs::path work = scratch.path / "work";
    Readers readers;
    std::set<std::string> own_entries = {"work", "stdin", "stdout", "stderr"};
    bool drop_to_nobody = false;
    Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    // Whichever way the run ends, the harness stops reading.
    ~Stage() {
        for (const auto& entry : readers) close(entry.second);
    }
};

// Lays out the run's files, and the files of its standard streams.
void set_the_stage(const Run& run, Stage* stage) {
    fs::create_directory(stage->work);
    lay_out(stage->work, run.files, &stage->readers);
    write_file(stage->scratch.path / "stdin", run.input);
    write_file(stage->scratch.path / "stdout", "");
    write_file(stage->scratch.path / "stderr", "");
    stage->drop_to_nobody = run.unprivileged && geteuid() == 0;
}

// Whether the run starts its program under the runner: the program under
// test, or one built with it.
bool runs_under_runner(const Run& run) {
    return (run.program.empty() || run.program_is_built) && !program_runner().empty();
}

// The words that start the run. The ordinary user can't be trusted to
// reach the build folder (it may lie in a folder only root can enter), so
// a run as that user starts a copy of the program in the scratch folder,
// which is given to that user with the work folder.
std::vector<std::string> command_of(const Run& run, Stage* stage) {
    std::string program = run.program.empty() ? program_path() : run.program;
    if (stage->drop_to_nobody) {
        const fs::path& scratch = stage->scratch.path;
        fs::permissions(scratch, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        give_to_nobody(stage->work);
        for (const char* name : {"stdin", "stdout", "stderr"}) lchown((scratch / name).c_str(), NOBODY, NOGROUP);
        fs::path copy = scratch / "program";
        fs::copy_file(program, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        program = copy.string();
        stage->own_entries.insert("program");
    }
    std::vector<std::string> words =
        runs_under_runner(run) ? program_command(program) : std::vector<std::string>{program};
    words.insert(words.end(), run.args.begin(), run.args.end());
    return words;
}

// The pipes between the harness and the run: its standard input and
// output where they are pipes, and the report of a failed start.
struct Pipes {
    Pipe in, out, report;
    bool in_pipe = false, out_pipe = false;
};

bool make_pipes(const Run& run, Pipes* pipes) {
    pipes->in_pipe = run.in == Stream::Pipe || run.answer_at_question;
    pipes->out_pipe = run.out == Stream::Pipe || run.out == Stream::BrokenPipe || run.out == Stream::CountedPipe;
    if (pipes->in_pipe) pipes->in = make_pipe();
    if (pipes->out_pipe) pipes->out = make_pipe();
    if (run.out == Stream::BrokenPipe) close_if_open(&pipes->out.read_end);
    pipes->report = make_pipe();
    return pipes->report.read_end >= 0 && (!pipes->in_pipe || pipes->in.read_end >= 0) &&
           (!pipes->out_pipe || pipes->out.write_end >= 0);
}

// In the child: gives the program its standard streams, as the run asks:
// a file of the work folder, a pipe, the files beside it, or none.
void plumb_standard_streams(const Run& run, const Stage& stage, const Pipes& pipes) {
    int r = pipes.report.write_end;
    const fs::path& scratch = stage.scratch.path;
    int fds[3] = {-1, -1, -1};
    if (!run.in_from.empty()) {
        fds[0] = open_or_fail(r, stage.work / run.in_from, O_RDONLY);
        if (lseek(fds[0], run.in_skip, SEEK_SET) != run.in_skip) child_failed(r, "lseek");
    } else if (pipes.in_pipe)
        fds[0] = pipes.in.read_end;
    else if (run.in == Stream::File)
        fds[0] = open_or_fail(r, scratch / "stdin", O_RDONLY);
    if (!run.out_to.empty())
        fds[1] = open_or_fail(r, stage.work / run.out_to, O_WRONLY | O_CREAT | (run.out_appends ? O_APPEND : O_TRUNC));
    else if (pipes.out_pipe)
        fds[1] = pipes.out.write_end;
    else if (run.out == Stream::File)
        fds[1] = open_or_fail(r, scratch / "stdout", O_WRONLY | O_TRUNC);
    if (!run.err_to.empty()) {
        int how = run.err_in_place ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT | (run.err_appends ? O_APPEND : O_TRUNC);
        fds[2] = open_or_fail(r, stage.work / run.err_to, how);
    } else if (run.err == Stream::File) {
        fds[2] = open_or_fail(r, scratch / "stderr", O_WRONLY | O_TRUNC);
    }
    for (int n = 0; n < 3; ++n)
        if (fds[n] >= 0 && dup2(fds[n], n) < 0) child_failed(r, "dup2");
    if (run.err == Stream::Shared && run.err_to.empty() && dup2(1, 2) < 0) child_failed(r, "dup2");
    for (int n = 0; n < 3; ++n)
        if (fds[n] < 0 && !(n == 2 && run.err == Stream::Shared)) close(n);
}

// In the child: the rest of what the program starts with, its folder, its
// session, its user, its limits and the shim, then the program itself.
[[noreturn]] void start_in_child(const Run& run, const Stage& stage, const Pipes& pipes,
                                 std::vector<std::string> words) {
    int r = pipes.report.write_end;
    plumb_standard_streams(run, stage, pipes);
    if (chdir(stage.work.c_str()) != 0) child_failed(r, "chdir");
    // A session of its own, without a controlling terminal: no run may
    // reach the terminal the tests were started from (/dev/tty).
    if (setsid() < 0) child_failed(r, "setsid");
    if (stage.drop_to_nobody && (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0))
        child_failed(r, "dropping to an ordinary user");
    signal(SIGPIPE, SIG_DFL);
    if (!run.appears_at_create.empty() &&
        !preload_appearing_file(run.appears_at_create.begin()->first, run.appears_at_create.begin()->second))
        child_failed(r, "no file of that name can be made to appear");
    if (run.close_fails_on >= 0 && !preload_failing_close(run.close_fails_on))
        child_failed(r, "no close can be made to fail");
    if (run.file_size_limit > 0) {
        rlimit limit = {static_cast<rlim_t>(run.file_size_limit), static_cast<rlim_t>(run.file_size_limit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) child_failed(r, "setrlimit");
    }
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    child_failed(r, argv[0]);
}

// What the harness gathers while the run goes on.
struct Watched {
    int wait_status = 0;
    std::map<std::string, std::string> received;  // what was written into each FIFO read
    std::string piped_out;
    long long leading_zeros = 0;  // of a counted pipe, the zero bytes before piped_out
};

// Once the question is on standard output (or at once, for a run that is
// not asked), lays `at_question` over the folder; true once that is done.
bool question_shown(const Run& run, const Stage& stage, const Pipes& pipes, const Watched& watched, bool ended,
                    std::chrono::steady_clock::duration waited, Outcome* outcome) {
    fs::path out_file = run.out_to.empty() ? stage.scratch.path / "stdout" : stage.work / run.out_to;
    std::string shown = pipes.out.read_end >= 0 ? watched.piped_out : read_file(out_file);
    bool asked = shown.find(QUESTION_END) != std::string::npos;
    if (!asked && waited < QUESTION_PATIENCE && !ended) return false;
    if (!asked && outcome->harness_failure.empty())
        outcome->harness_failure = "the question never appeared on standard output before the answer";
    lay_out_over(stage.work, run.at_question);
    return true;
}

// Takes what standard output's pipe holds, waiting a moment for it; closes
// the pipe at its end, or when it has given more than the harness holds.
void read_piped_output(const Run& run, Pipes* pipes, Watched* watched, Outcome* outcome) {
    pollfd ready{pipes->out.read_end, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) return;
    char chunk[1 << 16];
    ssize_t got = read(pipes->out.read_end, chunk, sizeof chunk);
    std::size_t from = 0, size = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (run.out == Stream::CountedPipe && watched->piped_out.empty()) {
        while (from < size && chunk[from] == 0) ++from;
        watched->leading_zeros += static_cast<long long>(from);
    }
    if (got > 0)
        watched->piped_out.append(chunk + from, size - from);
    else if (got == 0 || errno != EINTR)
        close_if_open(&pipes->out.read_end);
    if (watched->piped_out.size() > LARGEST_HELD) {
        if (outcome->harness_failure.empty()) outcome->harness_failure = "more output than the harness holds";
        close_if_open(&pipes->out.read_end);
    }
}

// Feeds standard input, reads standard output and the FIFOs, and watches
// for the question, until the run has ended and its output pipe is
// drained; a run that outlasts its patience is killed.
void watch(const Run& run, pid_t child, Stage* stage, Pipes* pipes, Watched* watched, Outcome* outcome) {
    auto start = std::chrono::steady_clock::now();
    bool question_out = !run.answer_at_question;
    bool ended = false;
    std::size_t sent = 0;
    for (;;) {
        if (!ended && waitpid(child, &watched->wait_status, WNOHANG) == child) ended = true;
        take_from_fifos(&stage->readers, &watched->received, false);
        if (ended) close_if_open(&pipes->in.write_end);
        if (ended && pipes->out.read_end < 0) return;

        auto waited = std::chrono::steady_clock::now() - start;
        if (!question_out) question_out = question_shown(run, *stage, *pipes, *watched, ended, waited, outcome);
        if (question_out && pipes->in.write_end >= 0) {
            if (!write_some(pipes->in.write_end, run.input, &sent) || sent == run.input.size())
                close_if_open(&pipes->in.write_end);
        }
        if (!ended && waited > std::chrono::seconds(run.patience)) {
            kill(child, SIGKILL);
            if (outcome->harness_failure.empty())
                outcome->harness_failure = "the run did not end in time, and was killed";
            waitpid(child, &watched->wait_status, 0);
            ended = true;
        }
        if (pipes->out.read_end >= 0)
            read_piped_output(run, pipes, watched, outcome);
        else
            usleep(10000);
    }
}

// What the run printed, how it ended and what it left; and a failure of
// its start, which the child reported.
void gather(const Run& run, Stage* stage, Pipes* pipes, Watched* watched, Outcome* outcome) {
    std::string start_failure;
    char chunk[256];
    for (ssize_t got; (got = read(pipes->report.read_end, chunk, sizeof chunk)) > 0;)
        start_failure.append(chunk, static_cast<std::size_t>(got));
    close_if_open(&pipes->report.read_end);
    if (!start_failure.empty() && outcome->harness_failure.empty())
        outcome->harness_failure = "the program could not be started: " + start_failure;

    const fs::path& scratch = stage->scratch.path;
    outcome->status = WIFEXITED(watched->wait_status) ? WEXITSTATUS(watched->wait_status) : -1;
    outcome->signal = WIFSIGNALED(watched->wait_status) ? WTERMSIG(watched->wait_status) : 0;
    if (run.out == Stream::Pipe)
        outcome->out = watched->piped_out;
    else if (run.out == Stream::CountedPipe)
        outcome->out = "<zeros:" + std::to_string(watched->leading_zeros) + ">" + watched->piped_out;
    else if (run.out == Stream::File && run.out_to.empty())
        outcome->out = read_file(scratch / "stdout");
    if (run.err == Stream::File && run.err_to.empty()) outcome->err = read_file(scratch / "stderr");
    take_from_fifos(&stage->readers, &watched->received, true);
    outcome->left = look_at(stage->work, watched->received);
    // Only the work folder and the files the harness made may be there: a
    // file written outside the work folder shows up as an extra entry.
    for (const auto& entry : fs::directory_iterator(scratch))
        if (!stage->own_entries.count(entry.path().filename().string()))
            ADD_FAILURE() << "something was written beside the work folder: " << entry.path().filename();
}

Outcome run_program_once(const Run& run) {
    Outcome outcome;
    Stage stage;
    set_the_stage(run, &stage);
    std::vector<std::string> words = command_of(run, &stage);
    Pipes pipes;
    if (!make_pipes(run, &pipes)) {
        outcome.harness_failure = "could not make the pipes";
        return outcome;
    }
    pid_t child = fork();
    if (child == 0) start_in_child(run, stage, pipes, words);
    close_if_open(&pipes.report.write_end);
    close_if_open(&pipes.in.read_end);
    close_if_open(&pipes.out.write_end);
    if (child < 0) {
        close_if_open(&pipes.report.read_end);
        close_if_open(&pipes.in.write_end);
        close_if_open(&pipes.out.read_end);
        outcome.harness_failure = "could not fork";
        return outcome;
    }
    if (pipes.in.write_end >= 0) fcntl(pipes.in.write_end, F_SETFL, O_NONBLOCK);
    Watched watched;
    watch(run, child, &stage, &pipes, &watched, &outcome);
    gather(run, &stage, &pipes, &watched, &outcome);
    return outcome;
}

}  // namespace

bool ended_unheard(int status, const std::string& out, const std::string& err) {
    return testing_windows_build() && !program_runner().empty() && status == 1 && out.empty() && err.empty();
}

namespace {

// Whether the harness holds all the run prints: standard output, and
// standard error apart or shared with it, neither sent to a file of the
// folder, nor closed. A run whose messages go elsewhere prints nothing the
// harness sees.
bool holds_what_it_prints(const Run& run) {
    bool out_held =
        run.out_to.empty() && (run.out == Stream::File || run.out == Stream::Pipe || run.out == Stream::CountedPipe);
    bool err_held = run.err_to.empty() && (run.err == Stream::File || run.err == Stream::Shared);
    return out_held && err_held;
}

}  // namespace

Outcome run_program(const Run& run) {
    Outcome outcome = run_program_once(run);
    if (runs_under_runner(run) && holds_what_it_prints(run) &&
        ended_unheard(outcome.status, outcome.out, outcome.err)) {
        std::fprintf(stderr, "run_program: status 1 with nothing printed under %s; trying once more\n",
                     program_runner().c_str());
        outcome = run_program_once(run);
    }
    return outcome;
}

pid_t start_program(const fs::path& folder, const std::vector<std::string>& args, const fs::path& messages,
                    const int* gate) {
    std::vector<std::string> words = program_command(program_path());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child != 0) return child;
    auto opened = [&messages](const char* suffix) {
        return messages.empty() ? open("/dev/null", O_WRONLY)
                                : open((messages.string() + suffix).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    };
    int none = open("/dev/null", O_RDONLY), out = opened(".out"), err = opened(".err");
    if (none < 0 || out < 0 || err < 0 || dup2(none, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (chdir(folder.c_str()) != 0 || setsid() < 0) _exit(126);
    if (gate) {
        close(gate[1]);
        char never;
        if (read(gate[0], &never, 1) != 0) _exit(126);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}
