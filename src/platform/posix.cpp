// The platform services on POSIX systems (Linux, the BSDs, macOS).
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

namespace {

int link_flags(Links links) { return links == Links::Refuse ? O_NOFOLLOW : 0; }

bool is_directory(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// The terminal's settings as they were before a key was read, for the
// interrupt handler to put back.
struct termios saved_terminal;

const int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction saved_actions[sizeof ending_signals / sizeof ending_signals[0]];

// Puts the terminal back as it was, then lets the signal end the process
// the way it would have without us.
void restore_terminal_and_reraise(int signal_number) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void catch_ending_signals() {
    struct sigaction action = {};
    action.sa_handler = restore_terminal_and_reraise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i)
        sigaction(ending_signals[i], &action, &saved_actions[i]);
}

void release_ending_signals() {
    for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i)
        sigaction(ending_signals[i], &saved_actions[i], nullptr);
}

int read_one_byte(int fd) {
    unsigned char byte;
    for (;;) {
        ssize_t got = read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

}  // namespace

bool ends_name_prefix(char c) { return c == '/' || c == '\\'; }

FileHandle file_open_read(const char* name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NO_FILE;
    if (is_directory(fd)) {
        close(fd);
        return NO_FILE;
    }
    return fd;
}

bool file_is_readable(const char* name, Links links) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | link_flags(links));
    if (fd < 0) return false;
    bool readable = !is_directory(fd);
    close(fd);
    return readable;
}

FileHandle file_create(const char* name, Links links) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | link_flags(links), 0666);
    return fd < 0 ? NO_FILE : fd;
}

long file_read(FileHandle file, void* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = read(file, buffer, size);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

bool file_write(FileHandle file, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t put = write(file, next, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        next += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool file_close(FileHandle file) { return close(file) == 0; }

bool file_is_same(FileHandle file, const char* name) {
    struct stat open_info, named_info;
    if (fstat(file, &open_info) != 0 || stat(name, &named_info) != 0) return false;
    return open_info.st_dev == named_info.st_dev && open_info.st_ino == named_info.st_ino;
}

FileHandle console_output() { return STDOUT_FILENO; }
FileHandle console_error() { return STDERR_FILENO; }

bool console_output_is_device() {
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

int console_read_key() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return read_one_byte(STDIN_FILENO);

    // One key, as it comes: no line editing, no echo by the terminal, and
    // Enter read as the CR it sends. Ctrl-C still raises its signal.
    struct termios single_key = saved_terminal;
    single_key.c_lflag &= ~(ICANON | ECHO);
    single_key.c_iflag &= ~ICRNL;
    single_key.c_cc[VMIN] = 1;
    single_key.c_cc[VTIME] = 0;

    catch_ending_signals();
    tcsetattr(STDIN_FILENO, TCSANOW, &single_key);
    int key = read_one_byte(STDIN_FILENO);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    release_ending_signals();
    return key;
}

void process_exit(int status) { std::exit(status); }

long long file_regular_size(FileHandle file) {
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

long file_read_at(FileHandle file, void* buffer, std::size_t size, long long offset) {
    for (;;) {
        ssize_t got = pread(file, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

FileHandle console_input() { return STDIN_FILENO; }

void console_use_raw_bytes() {}

bool files_are_same(FileHandle a, FileHandle b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISREG(first.st_mode) && S_ISREG(second.st_mode) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
