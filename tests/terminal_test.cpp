// The overwrite question on a real terminal (a pseudo-terminal), and every
// way out of it: an answer, keys typed ahead, Ctrl-D, Ctrl-C, Ctrl-Z and the
// continued run, other signals, and one ignored from the start. After each,
// the terminal's settings are as they were, and while the run is stopped
// too.
//
// The program runs as a job of a small stand-in for a shell: a process that
// leads the terminal's session, gives the job the terminal and takes it
// back when the job stops, as an interactive shell does. Without one the
// job's process group would be orphaned, and the system would discard the
// stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "run_program.h"
#include "same_bytes.h"

namespace {

constexpr auto PATIENCE = std::chrono::seconds(10);  // only a guard against a hang

const std::string QUESTION = "\r\nDo you wish to procede (Y/N)? ";
const std::string WARNING = "WARNING: Output file OUT.BIN already exists and will be overwritten\r\n";
const std::string CONVERTING = "\r\nConverting IN.TXT into OUT.BIN\r\n";
const std::string TERMINATED = "\r\nProgram terminated : output file unchanged\r\n";
const std::string CONVERTING_DASH = "\r\nConverting - into OUT.BIN\r\n";

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// What the shell tells the test about its job.
struct JobEvent {
    char kind = '?';  // 'p' started (value: its pid), 's' stopped, 'x' exited, 'k' killed
    int value = 0;    // the pid, the signal or the exit status
};

// What the test tells the shell to do with a stopped job.
constexpr char BRING_TO_FRONT = 'f';   // as `fg` does
constexpr char CONTINUE_BEHIND = 'b';  // as `bg` does

void tell(int fd, const JobEvent& event) {
    if (write(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) _exit(1);
}

struct JobSetup {
    bool behind = false;        // started in the background, as `quelp in.txt &`
    bool hup_ignored = false;   // started as nohup starts it
    bool ttin_ignored = false;  // started with SIGTTIN ignored, as `trap '' TTIN` leaves it
    // The terminal controls the shell's session. Where it does not (a
    // terminal the run is given, not the one it was started from), it has
    // no foreground group, and job control has no part in the run.
    bool controlling = true;
    std::vector<std::string> args = {"in.txt"};
    std::string stdin_from{};  // a file of the folder as standard input, as `<` gives it, not the terminal
    std::string stdout_to{};   // a file of the folder as standard output, as `>` gives it
    bool output_exists = true;
};

// The shell: leads the terminal's session, starts the program as a job in a
// process group of its own, and reports on it until it ends. Never returns.
[[noreturn]] void be_the_shell(const JobSetup& setup, int terminal, int commands, int events,
                               const std::vector<std::string>& job_command, const fs::path& folder) {
    setsid();
    if (setup.controlling && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(1);
    signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal over and takes it back from behind
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        if (!setup.behind) tcsetpgrp(terminal, getpid());
        signal(SIGTTOU, SIG_DFL);
        if (setup.hup_ignored) signal(SIGHUP, SIG_IGN);
        if (setup.ttin_ignored) signal(SIGTTIN, SIG_IGN);
        for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
        close(terminal);
        close(commands);
        close(events);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!setup.stdin_from.empty()) {
            int file = open(setup.stdin_from.c_str(), O_RDONLY);
            if (file < 0 || dup2(file, 0) != 0) _exit(126);
            close(file);
        }
        if (!setup.stdout_to.empty()) {
            int file = open(setup.stdout_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (file < 0 || dup2(file, 1) != 1) _exit(126);
            close(file);
        }
        std::vector<char*> argv;
        for (const std::string& word : job_command) argv.push_back(const_cast<char*>(word.c_str()));
        for (const std::string& word : setup.args) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(job, job);
    if (!setup.behind) tcsetpgrp(terminal, job);
    tell(events, {'p', job});
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(1);
        if (!WIFSTOPPED(status)) {
            tell(events, WIFSIGNALED(status) ? JobEvent{'k', WTERMSIG(status)} : JobEvent{'x', WEXITSTATUS(status)});
            _exit(0);
        }
        tcsetpgrp(terminal, getpgrp());
        tell(events, {'s', WSTOPSIG(status)});
        char command = 0;
        if (read(commands, &command, 1) != 1) _exit(1);
        if (command == BRING_TO_FRONT) tcsetpgrp(terminal, job);
        kill(-job, SIGCONT);
    }
}

// The program at the question, as a job of the shell, in a folder that holds
// an encoded file naming out.bin and an existing out.bin.
struct TerminalRun {
    ScratchDir dir;
    int master = -1, slave = -1;
    int commands = -1, events = -1;  // the test's ends of the pipes to the shell
    pid_t shell = -1, job = -1;
    termios before{};
    std::string screen;  // everything the program wrote
    JobEvent last;       // the shell's latest report

    explicit TerminalRun(const JobSetup& setup = {}) {
        write_file(dir.path / "in.txt", "out.bin\r\nB6TQ\r\n");
        if (setup.output_exists) write_file(dir.path / "out.bin", "old");
        int to_shell[2], from_shell[2];
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(to_shell) != 0 || pipe(from_shell) != 0)
            std::abort();
        tcgetattr(slave, &before);
        std::vector<std::string> command = program_command(program_path());
        shell = fork();
        if (shell == 0) {
            close(master);
            close(to_shell[1]);
            close(from_shell[0]);
            be_the_shell(setup, slave, to_shell[0], from_shell[1], command, dir.path);
        }
        close(to_shell[0]);
        close(from_shell[1]);
        commands = to_shell[1];
        events = from_shell[0];
        if (next_event() && last.kind == 'p') job = last.value;
    }

    ~TerminalRun() {
        if (job > 0) kill(job, SIGKILL);
        if (shell > 0) {
            kill(shell, SIGKILL);
            waitpid(shell, nullptr, 0);
        }
        close(master);
        close(slave);
        close(commands);
        close(events);
    }

    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Collects what the program writes and what the shell reports until
    // `done` holds, or until patience runs out.
    bool watch_until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd ready[] = {{master, POLLIN, 0}};
            if (poll(ready, 1, 10) > 0) {
                char chunk[256];
                ssize_t got = read(master, chunk, sizeof chunk);
                if (got > 0) screen.append(chunk, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    bool next_event() {
        bool got = false;
        return watch_until([&] {
            pollfd ready{events, POLLIN, 0};
            if (!got && poll(&ready, 1, 0) > 0) got = read(events, &last, sizeof last) == sizeof last;
            return got;
        });
    }

    // Waits until `text` has appeared `times` times on the screen.
    bool wait_for(const std::string& text, int times = 1) {
        return watch_until([&] {
            int seen = 0;
            for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size())) ++seen;
            return seen >= times;
        });
    }

    // Waits until the program has put the terminal into single-key mode.
    bool wait_for_single_key_mode() {
        return watch_until([&] {
            termios now{};
            return tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON);
        });
    }

    void press(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    void order(char command) { ASSERT_EQ(write(commands, &command, 1), 1); }

    bool settings_as_before() {
        termios now{};
        return tcgetattr(slave, &now) == 0 && same_settings(before, now);
    }

    // The bytes typed on the terminal that nobody has read. Call once the
    // run is over: it leaves line mode to see a line not yet ended.
    std::string unread_keys() {
        termios raw = before;
        raw.c_lflag &= ~tcflag_t{ICANON};
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(slave, TCSANOW, &raw);
        std::string keys;
        char chunk[64];
        for (ssize_t got; (got = read(slave, chunk, sizeof chunk)) > 0;)
            keys.append(chunk, static_cast<std::size_t>(got));
        tcsetattr(slave, TCSANOW, &before);
        return keys;
    }
};

TEST(Terminal, TakesOneKeyWithoutEnterAndEchoesIt) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(QUESTION));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    termios asking{};
    tcgetattr(run.slave, &asking);
    EXPECT_FALSE(asking.c_lflag & ECHO);
    EXPECT_TRUE(asking.c_lflag & ISIG);

    run.press("x");
    ASSERT_TRUE(run.wait_for(QUESTION, 2));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    run.press("y");
    ASSERT_TRUE(run.next_event());
    ASSERT_TRUE(run.wait_for(CONVERTING));

    EXPECT_EQ(run.last.kind, 'x');
    EXPECT_EQ(run.last.value, 0);
    EXPECT_EQ(run.screen, WARNING + QUESTION + "x" + QUESTION + "y" + CONVERTING);
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_TRUE(same_bytes("Hi!", read_file(run.dir.path / "out.bin")));
}

// A stop the run can't catch (SIGSTOP) leaves single-key mode in force; the
// shell puts its own settings back, as shells do when a job stops. Continued
// behind (`bg`), the run leaves the terminal to whoever is in front: a line
// begun there stays a line not yet ended, which a change of mode and back
// would hand on as if Enter had been pressed. Brought to the front again,
// it asks again.
TEST(Terminal, ContinuedBehindAfterAStopItCouldNotCatchLeavesTheTerminalAlone) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(QUESTION));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    kill(run.job, SIGSTOP);
    ASSERT_TRUE(run.next_event());
    ASSERT_EQ(run.last.kind, 's');
    tcsetattr(run.slave, TCSANOW, &run.before);
    run.press("ab");

    run.order(CONTINUE_BEHIND);
    ASSERT_TRUE(run.next_event());
    ASSERT_EQ(run.last.kind, 's');
    EXPECT_EQ(run.last.value, SIGTTIN);
    EXPECT_TRUE(run.settings_as_before()) << "while behind";
    int flags = fcntl(run.slave, F_GETFL);
    fcntl(run.slave, F_SETFL, flags | O_NONBLOCK);
    char line[16];
    EXPECT_EQ(read(run.slave, line, sizeof line), -1) << "the line begun was handed on unended";
    fcntl(run.slave, F_SETFL, flags);
    tcflush(run.slave, TCIFLUSH);

    run.order(BRING_TO_FRONT);
    ASSERT_TRUE(run.wait_for(QUESTION, 3));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    run.press("y");
    ASSERT_TRUE(run.next_event());
    EXPECT_EQ(run.last.kind, 'x');
    EXPECT_EQ(run.last.value, 0);
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_TRUE(same_bytes("Hi!", read_file(run.dir.path / "out.bin")));
}

// What happens to a stopped run.
enum class AfterStop {
    None,           // the run is not stopped
    BringToFront,   // `fg`
    KillAndResume,  // `kill %1` on the stopped job: SIGTERM, then SIGCONT, still behind
};

struct WayOut {
    const char* name;
    JobSetup setup{};
    std::string keys{};  // typed at the question
    int signal = 0;      // sent at the question, after the keys
    int stopped_by = 0;  // the signal expected to stop the run, if one does
    AfterStop after_stop = AfterStop::None;
    std::string keys_later{};  // typed once the question waits again after the stop or the signal
    // The outcome: the shell's report, what the program wrote after the
    // warning, and out.bin.
    JobEvent end{};
    std::string screen{};
    std::string file{};
    // For a Windows build under Wine: how the run ends there, or why the way
    // out does not exist there.
    JobEvent windows_end{};
    bool windows_ends_line = false;  // the run ends the question's line itself
    const char* posix_only = nullptr;
};

void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name; }

// A Windows console program ended by Ctrl-C exits with STATUS_CONTROL_C_EXIT
// (0xC000013A); Wine passes on its low byte.
constexpr int CONTROL_C_EXIT_UNDER_WINE = 0x3A;
const char* const NO_JOB_CONTROL = "a Windows console has no job control";
const char* const NO_SIGNALS = "Windows has no signals to send";
const char* const NO_CONIN_UNDER_WINE =
    "under Wine, CONIN$ gets no keys from the terminal once standard input is redirected";

const WayOut ways_out[] = {
    {.name = "yes_and_enter",
     .keys = "yes\r",
     .end = {'x', 0},
     .screen = QUESTION + "y" + CONVERTING,
     .file = "Hi!",
     .windows_end = {'x', 0}},
    // Enter reads as the CR it sends, and asks again like any other key.
    {.name = "enter_then_yes",
     .keys = "\r",
     .keys_later = "y",
     .end = {'x', 0},
     .screen = QUESTION + "\r" + QUESTION + "y" + CONVERTING,
     .file = "Hi!",
     .windows_end = {'x', 0}},
    {.name = "no_and_enter",
     .keys = "no\r",
     .end = {'x', 1},
     .screen = QUESTION + "n" + TERMINATED,
     .file = "old",
     .windows_end = {'x', 1}},
    {.name = "ctrl_d",
     .keys = "\x04",
     .end = {'x', 1},
     .screen = QUESTION + TERMINATED,
     .file = "old",
     .posix_only = "a Windows console has no end-of-file key: Ctrl-D is a key like any other"},
    {.name = "ctrl_c",
     .keys = "\x03",
     .end = {'k', SIGINT},
     .screen = QUESTION,
     .file = "old",
     .windows_end = {'x', CONTROL_C_EXIT_UNDER_WINE},
     .windows_ends_line = true},
    {.name = "ctrl_z_then_fg",
     .keys = "\x1a",
     .stopped_by = SIGTSTP,
     .after_stop = AfterStop::BringToFront,
     .keys_later = "y",
     .end = {'x', 0},
     .screen = QUESTION + QUESTION + "y" + CONVERTING,
     .file = "Hi!",
     .posix_only = NO_JOB_CONTROL},
    {.name = "ctrl_z_then_kill",
     .keys = "\x1a",
     .stopped_by = SIGTSTP,
     .after_stop = AfterStop::KillAndResume,
     .end = {'k', SIGTERM},
     .screen = QUESTION,
     .file = "old",
     .posix_only = NO_JOB_CONTROL},
    {.name = "started_behind_then_fg",
     .setup = {.behind = true},
     .stopped_by = SIGTTIN,
     .after_stop = AfterStop::BringToFront,
     .keys_later = "n",
     .end = {'x', 1},
     .screen = QUESTION + QUESTION + "n" + TERMINATED,
     .file = "old",
     .posix_only = NO_JOB_CONTROL},
    // Started behind with SIGTTIN ignored, the run can't read the terminal
    // (the read fails at once): no answer will come, as at Ctrl-D.
    {.name = "started_behind_with_sigttin_ignored",
     .setup = {.behind = true, .ttin_ignored = true},
     .end = {'x', 1},
     .screen = QUESTION + TERMINATED,
     .file = "old",
     .posix_only = NO_JOB_CONTROL},
    // A terminal that does not control the run has no foreground group: the
    // run is not behind, and takes its one key there.
    {.name = "yes_on_a_terminal_that_does_not_control_the_run",
     .setup = {.controlling = false},
     .keys = "y",
     .end = {'x', 0},
     .screen = QUESTION + "y" + CONVERTING,
     .file = "Hi!",
     .posix_only = NO_JOB_CONTROL},
    {.name = "sigusr1",
     .signal = SIGUSR1,
     .end = {'k', SIGUSR1},
     .screen = QUESTION,
     .file = "old",
     .posix_only = NO_SIGNALS},
    {.name = "sigalrm",
     .signal = SIGALRM,
     .end = {'k', SIGALRM},
     .screen = QUESTION,
     .file = "old",
     .posix_only = NO_SIGNALS},
    // "-" as the input, from a file: the question is asked on the terminal
    // that controls the run.
    {.name = "dash_input_yes_on_the_terminal",
     .setup = {.args = {"-"}, .stdin_from = "in.txt"},
     .keys = "yes\r",
     .end = {'x', 0},
     .screen = QUESTION + "y" + CONVERTING_DASH,
     .file = "Hi!",
     .posix_only = NO_CONIN_UNDER_WINE},
    {.name = "dash_input_no_on_the_terminal",
     .setup = {.args = {"-"}, .stdin_from = "in.txt"},
     .keys = "N",
     .end = {'x', 1},
     .screen = QUESTION + "N" + TERMINATED,
     .file = "old",
     .posix_only = NO_CONIN_UNDER_WINE},
    {.name = "dash_input_ctrl_d_on_the_terminal",
     .setup = {.args = {"-"}, .stdin_from = "in.txt"},
     .keys = "\x04",
     .end = {'x', 1},
     .screen = QUESTION + TERMINATED,
     .file = "old",
     .posix_only = "a Windows console has no end-of-file key: Ctrl-D is a key like any other"},
    {.name = "dash_input_ctrl_c_on_the_terminal",
     .setup = {.args = {"-"}, .stdin_from = "in.txt"},
     .keys = "\x03",
     .end = {'k', SIGINT},
     .screen = QUESTION,
     .file = "old",
     .posix_only = NO_CONIN_UNDER_WINE},
    {.name = "dash_input_ctrl_z_then_fg",
     .setup = {.args = {"-"}, .stdin_from = "in.txt"},
     .keys = "\x1a",
     .stopped_by = SIGTSTP,
     .after_stop = AfterStop::BringToFront,
     .keys_later = "y",
     .end = {'x', 0},
     .screen = QUESTION + QUESTION + "y" + CONVERTING_DASH,
     .file = "Hi!",
     .posix_only = NO_JOB_CONTROL},
    {.name = "sighup_ignored_from_the_start",
     .setup = {.hup_ignored = true},
     .signal = SIGHUP,
     .keys_later = "Y",
     .end = {'x', 0},
     .screen = QUESTION + "Y" + CONVERTING,
     .file = "Hi!",
     .posix_only = NO_SIGNALS},
};

class WaysOut : public testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, LeaveTheTerminalAsItWas) {
    const WayOut& way = GetParam();
    bool windows = testing_windows_build();
    if (windows && way.posix_only) GTEST_SKIP() << way.posix_only;
    TerminalRun run(way.setup);
    ASSERT_GT(run.job, 0);
    // Wine's console draws the question with escape sequences of its own,
    // so that only its words are waited for there, and the screen is not
    // compared.
    ASSERT_TRUE(run.wait_for(windows ? "Do you wish to procede (Y/N)?" : QUESTION));
    if (!way.setup.behind) {
        ASSERT_TRUE(run.wait_for_single_key_mode());
    }
    if (!way.keys.empty()) run.press(way.keys);
    if (way.signal) kill(run.job, way.signal);

    if (way.stopped_by) {
        ASSERT_TRUE(run.next_event());
        ASSERT_EQ(run.last.kind, 's');
        EXPECT_EQ(run.last.value, way.stopped_by);
        EXPECT_TRUE(run.settings_as_before()) << "while stopped";
        if (way.after_stop == AfterStop::KillAndResume) {
            kill(run.job, SIGTERM);
            run.order(CONTINUE_BEHIND);
        } else {
            run.order(BRING_TO_FRONT);
            ASSERT_TRUE(run.wait_for(QUESTION, 2));
            ASSERT_TRUE(run.wait_for_single_key_mode());
        }
    }
    if (!way.keys_later.empty()) {
        // Keys that did not answer have the question asked again first.
        if (!way.keys.empty() && !way.stopped_by) {
            ASSERT_TRUE(run.wait_for(windows ? "Do you wish to procede (Y/N)?" : QUESTION, 2));
        }
        ASSERT_TRUE(run.wait_for_single_key_mode());
        run.press(way.keys_later);
    }

    ASSERT_TRUE(run.next_event());
    const JobEvent& end = windows ? way.windows_end : way.end;
    EXPECT_EQ(run.last.kind, end.kind);
    EXPECT_EQ(run.last.value, end.value);
    if (!windows) {
        run.watch_until([&] { return run.screen.size() >= WARNING.size() + way.screen.size(); });
        EXPECT_EQ(run.screen, WARNING + way.screen);
    }
    if (windows && way.windows_ends_line) {
        // No shell ends the line for a program that Ctrl-C ended there.
        EXPECT_TRUE(run.watch_until([&] {
            return run.screen.find('\n', run.screen.rfind("(Y/N)?")) != std::string::npos;
        })) << "the question's line is left open";
    }
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_EQ(run.unread_keys(), "");
    EXPECT_TRUE(same_bytes(way.file, read_file(run.dir.path / "out.bin")));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaysOut, testing::ValuesIn(ways_out),
                         [](const testing::TestParamInfo<WayOut>& row) { return std::string(row.param.name); });

// The terminal as the input: its lines are the encoded text, typed or
// pasted. Messages are shown there as always, and a question it would have
// to answer itself is refused at once: a key typed ahead is part of the
// data. What was typed ahead of a refusal never reaches the shell.
struct TypedInput {
    const char* name;
    JobSetup setup;
    std::string keys;          // typed at once, from the start
    std::string shown;         // what the screen comes to show
    std::string keys_later{};  // typed once it shows
    JobEvent end{};
    const char* file = "out.bin";
    std::string content{};  // what `file` holds afterwards
    const char* posix_only = nullptr;
    bool asks = false;  // the question is asked, its keys from standard input, not the terminal
};

void PrintTo(const TypedInput& typed, std::ostream* os) { *os << typed.name; }

const std::string REFUSED_AS_TYPED =
    "Error : Output file OUT.BIN already exists, and the input is the terminal that would answer";
const char* const NO_DEV = "Windows has no /dev/stdin or /dev/tty";
const char* const NO_EOF_KEY = "a Windows console has no end-of-file key: Ctrl-D is a key like any other";

const TypedInput typed_inputs[] = {
    {.name = "dev_stdin_makes_a_new_file",
     .setup = {.args = {"/dev/stdin"}, .output_exists = false},
     .keys = "t.bin\rB6TQ\r\x04",
     .shown = "Converting /DEV/STDIN into T.BIN",
     .end = {'x', 0},
     .file = "t.bin",
     .content = "Hi!",
     .posix_only = NO_DEV},
    {.name = "dash_makes_a_new_file",
     .setup = {.args = {"-"}, .output_exists = false},
     .keys = "t.bin\rB6TQ\r\x04",
     .shown = "Converting - into T.BIN",
     .end = {'x', 0},
     .file = "t.bin",
     .content = "Hi!",
     .posix_only = NO_EOF_KEY},
    {.name = "dev_stdin_over_an_existing_file",
     .setup = {.args = {"/dev/stdin"}},
     .keys = "out.bin\ryyyy\rB6TQ\r",
     .shown = REFUSED_AS_TYPED,
     .end = {'x', 1},
     .content = "old",
     .posix_only = NO_DEV},
    {.name = "dash_over_an_existing_file",
     .setup = {.args = {"-"}},
     .keys = "out.bin\ryyyy\rB6TQ\r",
     .shown = REFUSED_AS_TYPED,
     .end = {'x', 1},
     .content = "old",
     .posix_only = "Wine's console loses the keys typed while it starts"},
    {.name = "dev_tty_over_an_existing_file",
     .setup = {.args = {"/dev/tty"}},
     .keys = "out.bin\ryyyy\rB6TQ\r",
     .shown = REFUSED_AS_TYPED,
     .end = {'x', 1},
     .content = "old",
     .posix_only = NO_DEV},
    {.name = "dev_stdin_to_an_output_that_cannot_be_made",
     .setup = {.args = {"/dev/stdin", "nodir/x"}},
     .keys = "\r",
     .shown = "Error : Unable to open output file NODIR/X",
     .end = {'x', 1},
     .content = "old",
     .posix_only = NO_DEV},
    // A run that fails once the name line is in leaves nothing of what was
    // typed ahead for the shell: a line of encoded text may hold a ">".
    {.name = "dev_stdin_to_an_output_that_cannot_be_made_with_lines_typed_ahead",
     .setup = {.args = {"/dev/stdin", "nodir/x"}},
     .keys = "\rB6TQ>x\rB6TQ\r",
     .shown = "Error : Unable to open output file NODIR/X",
     .end = {'x', 1},
     .content = "old",
     .posix_only = NO_DEV},
    {.name = "dash_to_an_output_that_cannot_be_made_with_lines_typed_ahead",
     .setup = {.args = {"-", "nodir/x"}},
     .keys = "\rB6TQ>x\rB6TQ\r",
     .shown = "Error : Unable to open output file NODIR/X",
     .end = {'x', 1},
     .content = "old",
     .posix_only = "Wine's console loses the keys typed while it starts"},
    // The answer from standard input, a file: the "n" of in.txt's first line.
    {.name = "dev_tty_refused_at_the_question_with_lines_typed_ahead",
     .setup = {.args = {"/dev/tty"}, .stdin_from = "in.txt"},
     .keys = "out.bin\rB6TQ>x\rB6TQ\r",
     .shown = "Program terminated : output file unchanged",
     .end = {'x', 1},
     .content = "old",
     .posix_only = NO_DEV,
     .asks = true},
    // A terminal as the output ("-") keeps nothing either: messages still
    // go to standard error, the same terminal, and never to standard output.
    {.name = "dash_output_on_the_terminal",
     .setup = {.args = {"in.txt", "-"}},
     .keys = "",
     .shown = "Converting IN.TXT into -\r\nHi!",
     .end = {'x', 0},
     .content = "old"},
    {.name = "dash_input_and_output_on_the_terminal",
     .setup = {.args = {"-", "-"}},
     .keys = "x\rB6TQ\r\x04",
     .shown = "Converting - into -",
     .end = {'x', 0},
     .content = "old",
     .posix_only = NO_EOF_KEY},
    // The output standard output, a file: the messages go to standard
    // error, the terminal, as each is said, the progress line before the
    // data typed after the name line.
    {.name = "dash_input_on_the_terminal_and_output_to_a_file",
     .setup = {.args = {"-", "-"}, .stdout_to = "o.bin"},
     .keys = "x\r",
     .shown = "Converting - into -",
     .keys_later = "B6TQ\r\x04",
     .end = {'x', 0},
     .file = "o.bin",
     .content = "Hi!",
     .posix_only = NO_EOF_KEY},
    // The output named is the terminal the input is typed on: a terminal
    // keeps nothing, so it is not the input file.
    {.name = "dash_input_on_the_terminal_and_output_named_as_that_terminal",
     .setup = {.args = {"-", "/dev/stdout"}},
     .keys = "x\rB6TQ\r\x04",
     .shown = "Converting - into /DEV/STDOUT\r\nHi!",
     .end = {'x', 0},
     .content = "old",
     .posix_only = NO_DEV},
    {.name = "dev_stdin_ctrl_c_while_typing",
     .setup = {.args = {"/dev/stdin", "t.bin"}},
     .keys = "x\rB6TQ\r",
     .shown = "Converting /DEV/STDIN into T.BIN",
     .keys_later = "\x03",
     .end = {'k', SIGINT},
     .file = "t.bin",
     .content = "",
     .posix_only = NO_DEV},
};

// The words of a screen, less line ends and the escape sequences Wine's
// console draws with.
std::string words_of(const std::string& screen) {
    std::string words;
    for (std::size_t at = 0; at < screen.size(); ++at) {
        if (screen[at] == '\x1b' && at + 1 < screen.size() && screen[at + 1] == '[') {
            at += 2;
            while (at < screen.size() && !(screen[at] >= '@' && screen[at] <= '~')) ++at;
        } else if (screen[at] != '\r' && screen[at] != '\n') {
            words += screen[at];
        }
    }
    return words;
}

class TypedInputs : public testing::TestWithParam<TypedInput> {};

TEST_P(TypedInputs, ShowEveryMessageAndNeverAnswerThemselves) {
    const TypedInput& typed = GetParam();
    bool windows = testing_windows_build();
    if (windows && typed.posix_only) GTEST_SKIP() << typed.posix_only;
    TerminalRun run(typed.setup);
    ASSERT_GT(run.job, 0);
    run.press(typed.keys);
    if (windows)
        ASSERT_TRUE(run.watch_until([&] {
            return words_of(run.screen).find(words_of(typed.shown)) != std::string::npos;
        })) << run.screen;
    else
        ASSERT_TRUE(run.wait_for(typed.shown)) << run.screen;
    if (!typed.keys_later.empty()) run.press(typed.keys_later);
    ASSERT_TRUE(run.next_event());
    EXPECT_EQ(run.last.kind, typed.end.kind);
    EXPECT_EQ(run.last.value, typed.end.value);
    if (!typed.asks) {
        EXPECT_EQ(run.screen.find("procede"), std::string::npos) << "a question was asked";
    }
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_EQ(run.unread_keys(), "");
    EXPECT_TRUE(same_bytes(typed.content, read_file(run.dir.path / typed.file)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedInputs, testing::ValuesIn(typed_inputs),
                         [](const testing::TestParamInfo<TypedInput>& row) { return std::string(row.param.name); });

}  // namespace

namespace {

// A terminal named as the input of a run that leads a session of its own
// (a service reading a serial line, say) is read as a file: it never
// becomes the run's controlling terminal, so that its hangup ends the input
// rather than the run, by SIGHUP.
TEST(Terminal, NamedAsTheInputOfASessionLeaderNeverControlsIt) {
    if (testing_windows_build()) GTEST_SKIP() << NO_DEV;
    ScratchDir dir;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string line = ttyname(slave);
    close(slave);  // so that only the run's own opening holds it
    std::vector<std::string> command = program_command(program_path());
    command.push_back(line);
    command.push_back("out.bin");
    pid_t run = fork();
    if (run == 0) {
        setsid();
        close(master);
        int none = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(none, fd);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Once the run has the line open, the line hangs up.
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    auto has_it_open = [&] {
        fs::path fds = "/proc/" + std::to_string(run) + "/fd";
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fds, error))
            if (fs::read_symlink(entry.path(), error) == line) return true;
        return false;
    };
    while (!has_it_open() && std::chrono::steady_clock::now() < deadline) usleep(1000);
    close(master);
    int status = 0;
    while (waitpid(run, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) usleep(1000);
    if (std::chrono::steady_clock::now() >= deadline) kill(run, SIGKILL);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace
