// The platform services on POSIX systems (Linux, the BSDs, macOS): files,
// the console's streams and the process. The single-key read lives in
// posix_terminal.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

// Files past 2 GiB, and offsets past 4 GiB, on 32-bit systems too: the
// build asks for 64-bit file offsets (_FILE_OFFSET_BITS=64), so that
// open, fstat, pread and ftruncate take them.
static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit: build with _FILE_OFFSET_BITS=64");

namespace {

// Every file is opened with O_NOCTTY: a terminal named as the input or the
// output of a run that leads a session (a service reading a serial line,
// say) must not become its controlling terminal, whose hangup or Ctrl-C
// would then end the run by a signal.

bool is_directory(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// An ordinary file that no one may write, as its mode says.
bool is_read_only(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The standard streams that were closed at start and hold the null device.
bool stood_in[STDERR_FILENO + 1];

}  // namespace

FileHandle file_open_read(const char* name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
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

FileHandle file_create_new(const char* name, bool* taken) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    *taken = fd < 0 && errno == EEXIST;
    return fd < 0 ? NO_FILE : fd;
}

FileHandle file_open_write(const char* name, Links links) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a reader, and a
    // device may wait for a line; such a file is then refused anyway.
    int guarded = links == Links::Refuse ? O_NOFOLLOW | O_NONBLOCK : 0;
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | guarded;
    // Only a file that was there before is judged by its mode: one made here
    // is writable whatever mode the umask gave it.
    int fd = open(name, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
        fd = open(name, flags);
        if (fd >= 0 && is_read_only(fd)) {
            close(fd);
            return NO_FILE;
        }
        // A followed link to a missing file, or a name removed meanwhile.
        if (fd < 0 && errno == ENOENT) fd = open(name, flags | O_CREAT, 0666);
    }
    if (fd < 0) return NO_FILE;
    if (guarded != 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool file_is_regular(FileHandle file) {
    struct stat info;
    return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

bool file_empty(FileHandle file) { return !file_is_regular(file) || ftruncate(file, 0) == 0; }

long file_read_start(FileHandle file, const char* name, void* buffer, std::size_t size) {
    // O_NONBLOCK: the name may stand for a FIFO by now, whose opening would
    // wait for a writer.
    int look = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (look < 0) return -1;
    long got = file_is_regular(look) && files_are_same(look, file) ? file_read_at(look, buffer, size, 0) : -1;
    close(look);
    return got;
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

bool files_are_same(FileHandle a, FileHandle b) {
    struct stat first, second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool file_is_stand_in(FileHandle file) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (stood_in[fd] && files_are_same(file, fd)) return true;
    return false;
}

FileHandle console_input() { return STDIN_FILENO; }
FileHandle console_output() { return STDOUT_FILENO; }
FileHandle console_error() { return STDERR_FILENO; }

FileHandle standard_input_as_file() { return is_directory(STDIN_FILENO) ? NO_FILE : STDIN_FILENO; }
FileHandle standard_output_as_file() { return STDOUT_FILENO; }

bool file_is_terminal(FileHandle file) { return isatty(file) == 1; }

bool same_terminal(FileHandle a, FileHandle b) {
    if (!file_is_terminal(a) || !file_is_terminal(b)) return false;
    // A terminal's foreground process group is told only of the process's
    // own controlling terminal, which /dev/tty is too: two files that both
    // tell it are that terminal. One that does and one that does not are
    // two terminals; two that do not are compared as devices.
    bool first_controls = tcgetpgrp(a) != -1, second_controls = tcgetpgrp(b) != -1;
    if (first_controls || second_controls) return first_controls && second_controls;
    struct stat a_info, b_info;
    return fstat(a, &a_info) == 0 && fstat(b, &b_info) == 0 && a_info.st_rdev == b_info.st_rdev;
}

void terminal_discard_input(FileHandle file) {
    if (file_is_terminal(file)) tcflush(file, TCIFLUSH);
}

FileHandle controlling_terminal_open() {
    int fd = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return fd < 0 ? NO_FILE : fd;
}

bool console_output_is_device() { return file_is_device(STDOUT_FILENO); }

// The messages say it all: the warning on standard error, the progress
// line, quelp-encode's word on the zero bytes added.
void console_tell_damage(const char*, bool) {}
void console_tell_name_line(const char*) {}
void console_tell_padding(int, bool, bool) {}

bool file_is_device(FileHandle file) {
    struct stat info;
    return fstat(file, &info) == 0 && S_ISCHR(info.st_mode);
}

void process_start() {
    // Lower descriptors are open by the time each is looked at, so the null
    // device opens as the one that is missing.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) std::exit(1);
        stood_in[fd] = true;
    }
    // A write to a pipe that nobody reads, or past the file-size limit
    // (ulimit -f), fails like one to a full disk, rather than end the run
    // unannounced. signal fails only for a number that names no signal.
    (void)signal(SIGPIPE, SIG_IGN);
    (void)signal(SIGXFSZ, SIG_IGN);
}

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

long long file_offset(FileHandle file) {
    if (!file_is_regular(file)) return -1;
    off_t offset = lseek(file, 0, SEEK_CUR);
    return offset < 0 ? -1 : static_cast<long long>(offset);
}

bool file_set_offset(FileHandle file, long long offset) {
    return lseek(file, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}
