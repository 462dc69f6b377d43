// The overwrite question on a real terminal (a pseudo-terminal): one key
// is taken without Enter and echoed once, and the terminal's settings are
// as they were after the run, also when Ctrl-C ends it at the question.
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
#include <string>

#include "run_program.h"

namespace {

constexpr auto PATIENCE = std::chrono::seconds(20);  // only a guard against a hang

const std::string QUESTION = "\r\nDo you wish to procede (Y/N)? ";
const std::string WARNING = "WARNING: Output file OUT.BIN already exists and will be overwritten\r\n";

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The program running under a pseudo-terminal, in a folder that holds an
// encoded file naming out.bin and an existing out.bin.
struct TerminalRun {
    ScratchDir dir;
    int master = -1, slave = -1;
    pid_t child = -1;
    termios before{};
    std::string screen;  // everything the program wrote

    TerminalRun() {
        write_file(dir.path / "in.txt", "out.bin\r\nB6TQ\r\n");
        write_file(dir.path / "out.bin", "old");
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
        tcgetattr(slave, &before);
        std::string program = program_path();
        child = fork();
        if (child == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master);
            if (chdir(dir.path.c_str()) != 0) _exit(126);
            execl(program.c_str(), program.c_str(), "in.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~TerminalRun() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        close(master);
        close(slave);
    }

    // Reads what the program writes until `text` has appeared on the screen.
    bool wait_for(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (screen.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd ready{master, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char chunk[256];
                ssize_t got = read(master, chunk, sizeof chunk);
                if (got > 0) screen.append(chunk, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    // Waits until the program has put the terminal into single-key mode.
    bool wait_for_single_key_mode() {
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        for (termios now{}; tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON);) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            usleep(1000);
        }
        return true;
    }

    void press(const char* keys) { ASSERT_EQ(write(master, keys, strlen(keys)), static_cast<ssize_t>(strlen(keys))); }

    int wait_status() {
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return status;
    }

    bool settings_as_before() {
        termios after{};
        return tcgetattr(slave, &after) == 0 && same_settings(before, after);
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
    ASSERT_TRUE(run.wait_for("x" + QUESTION));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    run.press("y");
    ASSERT_TRUE(run.wait_for("Converting IN.TXT into OUT.BIN\r\n"));

    int status = run.wait_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(run.screen, WARNING + QUESTION + "x" + QUESTION + "y\r\nConverting IN.TXT into OUT.BIN\r\n");
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_EQ(read_file(run.dir.path / "out.bin"), "Hi!");
}

TEST(Terminal, CtrlCAtTheQuestionRestoresTheTerminal) {
    TerminalRun run;
    ASSERT_TRUE(run.wait_for(QUESTION));
    ASSERT_TRUE(run.wait_for_single_key_mode());
    run.press("\x03");

    int status = run.wait_status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_TRUE(run.settings_as_before());
    EXPECT_EQ(read_file(run.dir.path / "out.bin"), "old");
}

}  // namespace
