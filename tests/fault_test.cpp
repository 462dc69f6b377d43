// A run killed part way leaves an output that is a prefix of the right
// bytes, in whole blocks: the input comes through a FIFO, so the run is
// caught while it waits for more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "payload.h"
#include "run_program.h"
#include "same_bytes.h"

namespace {

TEST(Faults, KilledRunLeavesPrefixOfOutput) {
    std::string payload = random_payload(7, 300000, 25);
    std::string encoded = "out.bin\r\n" + encoding::encode_as_file(payload, 64, true).text;

    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir.path / "in.fifo").c_str(), 0600), 0);
    pid_t child = start_program(dir.path, {"in.fifo", "out.bin"});
    ASSERT_GE(child, 0);
    // Opened without waiting, again and again until the program has opened
    // its end, so that a program that never starts fails the test instead
    // of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fifo = -1;
    while ((fifo = open((dir.path / "in.fifo").c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
        usleep(1000);
    if (fifo < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "the program never opened its input";
    }
    fcntl(fifo, F_SETFL, 0);
    std::size_t half = encoded.size() / 2;
    ASSERT_EQ(write(fifo, encoded.data(), half), static_cast<ssize_t>(half));

    // Wait (bounded) until the run has written part of the output, then kill it.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct stat info {};
    while ((stat((dir.path / "out.bin").c_str(), &info) != 0 || info.st_size < 4096) &&
           std::chrono::steady_clock::now() < deadline)
        usleep(1000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fifo);

    std::string left = read_file(dir.path / "out.bin");
    EXPECT_GE(left.size(), 4096u);
    EXPECT_LT(left.size(), payload.size());
    EXPECT_EQ(left.size() % 512, 0u);
    EXPECT_TRUE(same_bytes(payload.substr(0, left.size()), left));
}

}  // namespace
