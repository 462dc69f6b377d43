// Runs the built program as a user would, in a folder of its own, and
// collects what it printed, how it ended and what it left in the folder.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "scratch.h"

// What a folder holds, a name for each entry: a file's bytes, or
// "<dir>", "<fifo>", "<link:TARGET>", and "<size:N>" for a file of more
// than LARGEST_HELD bytes, which the harness does not read. In a folder to
// lay out, "<ro>" before a file's bytes makes the file read-only, "<wo>"
// makes it write-only, "<mode:NNN>" gives it the octal mode NNN, and
// "<hardlink:NAME>" is a hard link to the entry NAME; "<fifo:read>" is a
// FIFO that the harness holds open for reading during the run, and reads
// as the run goes without ever waiting on it, and shows afterwards as
// "<fifo>" and the bytes that were written into it; "<zeros:N>" before a file's bytes puts N zero bytes first, as a
// hole that takes no room on disk, and "<repeat:N>" makes the file of N
// copies of its bytes.
using Folder = std::map<std::string, std::string>;
constexpr long long LARGEST_HELD = 16 << 20;

// How the harness gives the program one of its standard streams.
enum class Stream {
    File,        // a file of the scratch folder (standard input: the run's `input`)
    Pipe,        // a pipe to or from the harness
    BrokenPipe,  // standard output only: a pipe whose reading end is already closed
    Shared,      // standard error only: the very descriptor of standard output, as 2>&1 gives
    // Standard output only: a pipe whose bytes the harness counts rather
    // than holds, shown as "<zeros:N>" and the bytes after the first N
    // zero bytes (up to LARGEST_HELD of them).
    CountedPipe,
    Closed,  // no descriptor at all
};

struct Run {
    std::vector<std::string> args{};
    Folder files{};
    std::string input{};  // the bytes of standard input
    Stream in = Stream::File, out = Stream::File, err = Stream::File;
    std::string in_from{};      // standard input read from this file of the work folder instead, as `<` does
    long long in_skip = 0;      // ... from this byte on, as after a part read
    std::string out_to{};       // standard output written to this file of the work folder instead, as `>` does
    bool out_appends = false;   // ... or as `>>` does, keeping what the file holds
    std::string err_to{};       // standard error written to this file of the work folder instead, as `2>` does
    bool err_appends = false;   // ... or as `2>>` does
    bool err_in_place = false;  // ... or as `2<>` does, from the file's start, emptying nothing
    long file_size_limit = 0;   // the most bytes a file may grow to, as `ulimit -f` sets it; 0: no limit
    // Standard input is a pipe, and its bytes are sent only once the question
    // is on standard output; then `at_question` is laid out over the folder.
    bool answer_at_question = false;
    Folder at_question{};
    // An entry that appears in the work folder the moment the program first
    // creates a file of its name, as if another process made it between the
    // program's look for an existing file and its create: a file's bytes,
    // or "<link:TARGET>", made by a shim preloaded into the program (see
    // preload_appearing_file; under Wine, only QUELP_WINE_APPEARING_NAME).
    Folder appears_at_create{};
    // The program's close of this descriptor fails with EIO, as where a
    // file system reports a write-back error only at the close: a shim
    // preloaded into the program (POSIX builds alone); -1: none.
    int close_fails_on = -1;
    bool unprivileged = false;  // a run as root drops to an ordinary user, so that permissions hold
    std::string program{};      // a command to run in place of the program under test
    int patience = 20;          // seconds before a run that has not ended is killed
    // `program` is built with the program under test, and runs as it does
    // (under QUELP_RUNNER).
    bool program_is_built = false;
};

struct Outcome {
    std::string out, err;
    int status = -1;  // the exit status, or -1 if a signal ended the run
    int signal = 0;   // the signal that ended the run, if one did
    Folder left;
    std::string harness_failure;  // what went wrong in the harness itself, if anything did
};

// Lays out the run's files in a fresh folder, runs the program there with
// its arguments and standard streams, and returns the outcome. A run that
// does not end in good time is killed, and counts as a harness failure.
// A run that Wine ends unheard (see ended_unheard) is run once more, from
// a fresh folder, and says so on the test's standard error; that is judged
// only of a run whose standard output and error the harness holds both,
// since a run whose messages go to a file of the folder, or nowhere,
// prints nothing the harness sees however it ends.
Outcome run_program(const Run& run);

// Whether a run that ended so was ended by Wine rather than by the program:
// under Wine, status 1 with nothing at all printed. Wine has been seen,
// once in some thousands of runs on a loaded machine, to end a program so
// before it printed anything, and with Wine's own notes turned off
// (WINEDEBUG=-all, which keeps them out of the streams the rows compare)
// nothing says why. It is never the program's doing: quelp and
// quelp-encode say on standard error, or on standard output for quelp's
// own refusals, why they end with status 1, and every row checks both
// streams. So a run so ended is run once more, and a real failure still
// shows: one that the program causes prints its reason, and one that
// repeats is reported as it is on the second run. No other runner is given
// a second run.
bool ended_unheard(int status, const std::string& out, const std::string& err);

// The program under test: its path (QUELP_PROGRAM, which CTest sets to the
// one just built, or a Windows build for Wine), the command that runs it
// if it does not run by itself (QUELP_RUNNER, such as wine, by default the
// emulator of a build for another CPU), and whether it is a Windows build
// (QUELP_SYSTEM=windows), whose messages end in CR LF. Without
// QUELP_PROGRAM, each run fails to start, naming the variable to set.
std::string program_path();
std::string program_runner();
bool testing_windows_build();
// quelp-encode as built with the program under test (QUELP_ENCODE_PROGRAM).
std::string encoder_path();

// Messages (standard error, and the help and version) as the program under
// test writes them: on a Windows build, with_crlf. Encoded text and decoded
// bytes are written unchanged.
std::string as_written(const std::string& text);

// In a process about to start the program under test: preloads the shim
// (tests/support/appearing_file.cpp) that makes a file `name` holding
// `bytes` appear the moment the program creates a file of that name where
// there is none. Under Wine the Wine server, which makes the files, has
// the shim from the start (wine_start), for QUELP_WINE_APPEARING_NAME and
// its bytes alone; returns false, and preloads nothing, for any other.
bool preload_appearing_file(const std::string& name, const std::string& bytes);

// The words that start `program`, a program built with the one under test:
// the runner's words, split at blanks, then the program.
std::vector<std::string> program_command(const std::string& program);

// The program under test started in the background, for a test that acts
// on the run as it goes, and waits for it or kills it: in `folder`, in a
// session of its own, with `args`, standard input from /dev/null, and
// standard output and error into the files `messages`.out and
// `messages`.err, or to /dev/null where `messages` is empty. With a `gate`
// (a pipe, both ends closed on exec), the run waits until every writing
// end of it is closed, so that many runs can be let go at once. Returns
// the child, or -1 if it could not be made.
pid_t start_program(const fs::path& folder, const std::vector<std::string>& args, const fs::path& messages = {},
                    const int* gate = nullptr);
