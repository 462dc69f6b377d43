// The console's single-key read on POSIX systems: the terminal's settings
// for one key, and the signals that must find the terminal as the user left
// it, on every way out of the read.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/platform.h"

namespace {

// The single-key read on a terminal, as the signal handlers share it. The
// read itself changes these only with the caught signals blocked.
struct KeyRead {
    int terminal;                         // the terminal the key is read from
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
    pid_t front = tcgetpgrp(key_read.terminal);
    return front > 0 && front != getpgrp();
}

// Changes the terminal's settings without the change itself stopping the
// process for being in the background.
void set_terminal(int when, const termios* settings) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(key_read.terminal, when, settings);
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
    if (in_background() || tcgetattr(key_read.terminal, &key_read.user_settings) != 0) return;
    termios single_key = single_key_settings(key_read.user_settings);
    key_read.single_key_on = 1;
    set_terminal(TCSANOW, &single_key);
}

// Puts the user's settings back. `when` is TCSAFLUSH to discard the keys
// not yet read, typed after the one that was, so that none of them reaches
// whatever reads the terminal next. Safe in a signal handler.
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
// Neither call fails for a signal the handler was called for.
void act_as_default(int signal_number) {
    (void)signal(signal_number, SIG_DFL);
    (void)raise(signal_number);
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
        ssize_t got = read(key_read.terminal, &byte, 1);
        if (got == 1) return byte;
        if (got == 0 || errno != EINTR) return CONSOLE_ENDED;
    }
    return CONSOLE_CONTINUED;
}

}  // namespace

int console_read_key(FileHandle keys, FileHandle) {
    if (!isatty(keys)) return read_one_byte(keys);

    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    key_read.terminal = keys;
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
