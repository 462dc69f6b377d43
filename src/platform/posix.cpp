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

bool file_exists(const char* name) {
    struct stat info;
    return lstat(name, &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
}

FileHandle file_create(const char* name, Links links) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | link_flags(links), 0666);
    return fd < 0 ? NO_FILE : fd;
}

FileHandle file_open_write(const char* name, Links links) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a reader, and a
    // device may wait for a line; such a file is then refused anyway.
    int guarded = links == Links::Refuse ? O_NOFOLLOW | O_NONBLOCK : 0;
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC | guarded, 0666);
    if (fd < 0) return NO_FILE;
    if (guarded != 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool file_is_regular(FileHandle file) {
    struct stat info;
    return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

bool file_empty(FileHandle file) { return !file_is_regular(file) || ftruncate(file, 0) == 0; }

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

bool files_are_same(FileHandle a, FileHandle b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

FileHandle console_input() { return STDIN_FILENO; }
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

void process_start() {
    // Lower descriptors are open by the time each is looked at, so the null
    // device opens as the one that is missing.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) std::exit(1);
    }
    signal(SIGPIPE, SIG_IGN);
}

void process_exit(int status) { std::exit(status); }
