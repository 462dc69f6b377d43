// The console's messages. Standard output is gathered in blocks, and on a
// terminal each message goes out at once; standard error is written at once.
// File names are shown in their display form: a to z as A to Z.
#pragma once

#include "stream/output_stream.h"

struct Console {
    OutputStream out;  // standard output
    bool immediate;    // standard output is a terminal
};

void console_start(Console* console);

// Appends text to standard output.
void say(Console* console, const char* text);

void say_char(Console* console, char c);

// Appends a file name to standard output in its display form.
void say_name(Console* console, const char* name);

// Makes what was said so far appear, if standard output is a terminal.
void show(Console* console);

// Prints `before`, the name's display form and `after` as one message on
// standard error, then ends the run with status 1. `name` may be null.
[[noreturn]] void fail(Console* console, const char* before, const char* name, const char* after);

// Writes what standard output has gathered and ends the run with `status`.
[[noreturn]] void finish(Console* console, int status);
