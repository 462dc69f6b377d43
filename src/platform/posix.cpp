// The platform services on POSIX systems (Linux, the BSDs, macOS).
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Files past 2 GiB, and offsets past 4 GiB, on 32-bit systems too: the
// build asks for 64-bit file offsets (_FILE_OFFSET_BITS=64), so that
// open, fstat, pread and ftruncate take them.
static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit: build with _FILE_OFFSET_BITS=64");

namespace {

int link_flags(Links links) { return links == Links::Refuse ? O_NOFOLLOW : 0; }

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

// The single-key read on a terminal, as the signal handlers share it. The
// read itself changes these only with the caught signals blocked.
struct KeyRead {
    termios user_settings;                // the terminal as the user had it
    volatile sig_atomic_t single_key_on;  // our settings may be in force
    volatile sig_atomic_t continued;      // the run was stopped and continued
};
KeyRead key_read;

// The signals the read catches, and what each did before.
struct CaughtSignals {
    sigset_t set;
    struct sigaction before[NSIG];
};
CaughtSignals caught;

// The signals whose default action ends the process. They are the ones
// POSIX names, and those of them this system has beyond POSIX.
const int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#if defined(SIGPOLL) && defined(__linux__)
    SIGPOLL,  // on Linux, unlike the BSDs, its default ends the process
#endif
};
const int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A run whose process group is not the terminal's foreground group must not
// change the terminal's settings: they belong to whoever is in front (the
// shell, say). A terminal that is not ours to control has no such group.
bool in_background() {
    pid_t front = tcgetpgrp(STDIN_FILENO);
    return front > 0 && front != getpgrp();
}

// Changes the terminal's settings without the change itself stopping the
// process for being in the background.
void set_terminal(int when, const termios* settings) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, when, settings);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// One key, as it comes: no line editing, no echo by the terminal, and Enter
// read as the CR it sends. Ctrl-C, Ctrl-Z and the like still raise their
// signals.
termios single_key_settings(const termios& user) {
    termios single_key = user;
    single_key.c_lflag &= ~tcflag_t{ICANON | ECHO};
    single_key.c_iflag &= ~tcflag_t{ICRNL};
    single_key.c_cc[VMIN] = 1;
    single_key.c_cc[VTIME] = 0;
    return single_key;
}

// Takes the user's settings as they are now and puts single-key mode in
// force, unless the run is in the background. Safe in a signal handler.
void enter_single_key_mode() {
    if (in_background() || tcgetattr(STDIN_FILENO, &key_read.user_settings) != 0) return;
    termios single_key = single_key_settings(key_read.user_settings);
    key_read.single_key_on = 1;
    set_terminal(TCSANOW, &single_key);
}

// Puts the user's settings back. `when` is TCSAFLUSH to discard the keys
// typed ahead, so that none of them reaches whatever reads the terminal
// next. Safe in a signal handler.
void leave_single_key_mode(int when) {
    if (!key_read.single_key_on) return;
    set_terminal(when, &key_read.user_settings);
    key_read.single_key_on = 0;
}

void unblock(int signal_number) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Lets the signal do to the process what it would have done without us. It
// is pending from the raise and delivered as soon as it is unblocked.
void act_as_default(int signal_number) {
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    unblock(signal_number);
}

void on_signal(int signal_number);

void catch_signal(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = on_signal;
    action.sa_mask = caught.set;  // no handler runs inside another
    sigaction(signal_number, &action, nullptr);
}

// Back from a stop, or continued after a stop the run could not catch
// (SIGSTOP): single-key mode again, and the read reports that the question
// is to be shown again.
void resume() {
    key_read.continued = 1;
    if (key_read.single_key_on) {
        termios single_key = single_key_settings(key_read.user_settings);
        if (!in_background()) set_terminal(TCSANOW, &single_key);
    } else {
        enter_single_key_mode();
    }
}

// While the read waits: the terminal goes back to the user before a signal
// stops or ends the process, and single-key mode comes back when a stopped
// run is continued.
void on_signal(int signal_number) {
    int saved_errno = errno;
    if (signal_number == SIGCONT) {
        resume();
    } else {
        leave_single_key_mode(TCSAFLUSH);
        act_as_default(signal_number);
        // Only a stop comes back here, when the run is continued.
        catch_signal(signal_number);
        resume();
    }
    errno = saved_errno;
}

// Notes `signal_number` as one to catch, unless something other than the
// default action was set for it before (an ignored SIGHUP under nohup stays
// ignored).
void take_over(int signal_number) {
    struct sigaction before;
    if (sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) return;
    caught.before[signal_number] = before;
    sigaddset(&caught.set, signal_number);
}

void catch_signals() {
    sigemptyset(&caught.set);
    for (int signal_number : ending_signals) take_over(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take_over(signal_number);
#endif
    for (int signal_number : stopping_signals) take_over(signal_number);
    take_over(SIGCONT);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (sigismember(&caught.set, signal_number) == 1) catch_signal(signal_number);
}

void release_signals() {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (sigismember(&caught.set, signal_number) == 1)
            sigaction(signal_number, &caught.before[signal_number], nullptr);
}

int read_one_byte(int fd) {
    unsigned char byte;
    for (;;) {
        ssize_t got = read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        return CONSOLE_ENDED;
    }
}

// Reads one byte from the terminal, unless the run is continued after a stop
// first. A stop that comes between the test and the start of the read goes
// unnoticed here: single-key mode is back all the same (see resume), and
// only the question is not shown again.
int read_key_unless_continued() {
    unsigned char byte;
    while (!key_read.continued) {
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got == 0 || errno != EINTR) return CONSOLE_ENDED;
    }
    return CONSOLE_CONTINUED;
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
    int flags = O_WRONLY | O_CLOEXEC | guarded;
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

bool console_output_is_device() {
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

int console_read_key() {
    if (!isatty(STDIN_FILENO)) return read_one_byte(STDIN_FILENO);

    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    catch_signals();
    key_read.continued = 0;
    key_read.single_key_on = 0;
    enter_single_key_mode();
    sigprocmask(SIG_SETMASK, &before, nullptr);

    int key = read_key_unless_continued();

    sigprocmask(SIG_BLOCK, &all, nullptr);
    bool continued = key == CONSOLE_CONTINUED;
    cc_t end_of_file = key_read.user_settings.c_cc[VEOF];
    bool single_key = key_read.single_key_on != 0;
    // Continued: single-key mode is left only for as long as the question
    // takes to be shown again, and keys typed since are kept.
    leave_single_key_mode(continued ? TCSANOW : TCSAFLUSH);
    release_signals();
    sigprocmask(SIG_SETMASK, &before, nullptr);

    if (continued) return CONSOLE_CONTINUED;
    // The terminal's end-of-file key (Ctrl-D) ends the input here as it
    // would a line.
    if (single_key && key >= 0 && end_of_file != _POSIX_VDISABLE && key == end_of_file) return CONSOLE_ENDED;
    return key;
}

void process_start() {
    // Lower descriptors are open by the time each is looked at, so the null
    // device opens as the one that is missing.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) std::exit(1);
        stood_in[fd] = true;
    }
    signal(SIGPIPE, SIG_IGN);
}

void process_exit(int status) { std::exit(status); }

void name_from_dos_text(const char* text, char* name) { std::strcpy(name, text); }

bool dos_text_from_name(const char* name, char* text) {
    std::strcpy(text, name);
    return true;
}

std::size_t name_char_shown(const char* name, char* shown, std::size_t* shown_count) {
    shown[0] = name[0];
    *shown_count = 1;
    return 1;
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

void console_use_raw_bytes() {}
