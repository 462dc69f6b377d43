// The console's messages. Standard output is gathered in blocks, and on a
// terminal each message goes out at once; standard error is written at once.
// What is gathered is written out before anything goes to standard error, so
// that a log of both keeps the order of events.
// File names are shown in their display form: a to z as A to Z, and every
// character that must not reach a terminal as it is (a control character,
// a bidirectional control, a byte outside valid UTF-8: see
// platform/visible.h) as "?", so that a name can't steer the terminal nor
// read as another.
#pragma once

#include "output/output_stream.h"

struct Console {
    OutputStream out;   // standard output, or standard error once standard output is taken
    bool immediate;     // `out` is a terminal, or standard error
    bool output_taken;  // standard output is the input or the output file
    bool error_taken;   // standard error is the input or the output file
    // The terminal the input is typed on, or NO_FILE: a run that fails
    // discards what was typed there and not yet read, so that none of it
    // reaches the shell as commands.
    FileHandle typed_on;
};

void console_start(Console* console);

// Appends text to standard output.
void say(Console* console, const char* text);

void say_char(Console* console, char c);

// Appends a file name to standard output in its display form.
void say_name(Console* console, const char* name);

// Makes what was said so far appear where a user watches it as it comes:
// on a terminal, at once; elsewhere it is gathered on.
void show_progress(Console* console);

// Writes out what was said so far, wherever standard output goes: before a
// key is awaited, the question must be where the user can see it.
void show_question(Console* console);

// Writes out what was said so far, and tells whether all of it was
// delivered to standard output: not if a write failed, nor if standard
// output was closed and the null device stands in for it. For a run whose
// output is the messages themselves (--help, --version).
bool all_said_delivered(Console* console);

// Keeps every later message out of `file`, the input or the output, which
// must hold its own bytes alone. If standard output is that file, what was
// said so far and every later message meant for it go to standard error; if
// standard error is that file, and not a terminal, which keeps nothing,
// error messages are dropped (the exit status still tells), and so are the
// others once both streams are taken. (quelp-encode, whose messages all go
// to standard error, judges that stream alone: encode_cli/messages.h,
// keep_errors_out_of.)
void keep_messages_out_of(Console* console, FileHandle file);

// The same for the file a name stands for, before it is opened.
void keep_messages_out_of_named(Console* console, const char* name);

// Prints `before`, the name's display form and `after` as one message on
// standard error, after what standard output has gathered. `name` may be
// null. Nothing is printed where standard error is the input or the output.
void tell(Console* console, const char* before, const char* name, const char* after);

// Tells as above, then ends the run with status 1.
[[noreturn]] void fail(Console* console, const char* before, const char* name, const char* after);

// Writes what standard output has gathered and ends the run with `status`;
// a failure (a status other than 0) first discards what is left typed on
// `typed_on`.
[[noreturn]] void finish(Console* console, int status);
