// quelp-encode's messages on standard error, in the form today's tools use:
// "quelp-encode: NAME: reason". A message is put together in a buffer of
// its own and written at once, always whole and with its line end: a name,
// the only part of a message that has no bound, is shortened visibly when
// it is too long to show sensibly.
//
// No message goes into the input or the text: where standard error is one
// of them, every later message is dropped, and the exit status still tells
// how the run ended.
#pragma once

#include <cstddef>

#include "platform/platform.h"

struct Message {
    char text[16384];
    std::size_t size;  // characters in text
};

void message_start(Message* message);
void message_add(Message* message, const char* text);

// Adds a name as a message shows it: each character as the console shows
// it (see name_char_shown), one that must not reach a terminal as it is (a
// control character, a bidirectional control, a byte outside valid UTF-8)
// as "?", and a name of more than NAME_SHOWN_WHOLE bytes as its start, "..."
// and its end.
void message_add_name(Message* message, const char* name);
constexpr std::size_t NAME_SHOWN_WHOLE = 1024;

void message_add_number(Message* message, unsigned long long number);

// Writes the message to standard error, unless messages are kept out of it.
void message_send(const Message* message);

// Tells whether the standard stream `stream` is `file` itself, so that a
// message written to it would go into that file. A terminal is not: it
// shows the text and the messages alike, and keeps neither.
bool stream_is(FileHandle stream, FileHandle file);

// The same for the file `name` stands for.
bool stream_is_named(FileHandle stream, const char* name);

// Keeps every later message out of `file`, the input or the output, which
// must hold its own bytes alone.
void keep_messages_out_of(FileHandle file);

// The same for the file `name` stands for, before it is opened.
void keep_messages_out_of_named(const char* name);

// Reports a failure about `name` (left out if null; an empty name shows as
// '') and ends the run with status 1.
[[noreturn]] void fail_on(const char* name, const char* reason);

// Warns about `name`; the run goes on.
void warn_on(const char* name, const char* reason);

// Reports a mistake in the command line, `before`, then `word` shown as a
// name (if not null), then `after`; points to --help, and ends the run with
// status 1.
[[noreturn]] void fail_usage(const char* before, const char* word = nullptr, const char* after = "");
