// The console's messages. Standard output is gathered in blocks, and on a
// terminal each message goes out at once; standard error is written at once.
// What is gathered is written out before anything goes to standard error, so
// that a log of both keeps the order of events.
// File names are shown in their display form: a to z as A to Z, and every
// control byte as "?", so that a name can't steer the terminal.
#pragma once

#include "decode/output_stream.h"

struct Console {
    OutputStream out;  // standard output, or standard error once it is the output file
    bool immediate;    // `out` is a terminal, or standard error
};

void console_start(Console* console);

// Appends text to standard output.
void say(Console* console, const char* text);

void say_char(Console* console, char c);

// Appends a file name to standard output in its display form.
void say_name(Console* console, const char* name);

// Makes what was said so far appear, if standard output is a terminal.
void show(Console* console);

// Writes out what was said so far, wherever standard output goes: before a
// key is awaited, the question must be where the user can see it.
void write_out(Console* console);

// Sends what was said so far, and every later message meant for standard
// output, to standard error: standard output is the output file, which must
// hold the decoded bytes alone.
void move_to_error(Console* console);

// Prints `before`, the name's display form and `after` as one message on
// standard error, then ends the run with status 1. `name` may be null.
[[noreturn]] void fail(Console* console, const char* before, const char* name, const char* after);

// Writes what standard output has gathered and ends the run with `status`.
[[noreturn]] void finish(Console* console, int status);
