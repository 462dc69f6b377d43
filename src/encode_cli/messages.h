// quelp-encode's messages on standard error, in the form today's tools use:
// "quelp-encode: NAME: reason". A message is put together in a buffer of
// its own and written at once.
#pragma once

#include <cstddef>

struct Message {
    char text[8192];
    std::size_t size;  // characters in text; what does not fit is dropped
};

void message_start(Message* message);
void message_add(Message* message, const char* text);

// Adds a name as a message may show it: control bytes as "?", so that a
// name can't reach the terminal as a command.
void message_add_name(Message* message, const char* name);

void message_add_number(Message* message, unsigned long long number);

// Writes the message to standard error.
void message_send(const Message* message);

// Reports a failure about `name` (left out if null or empty) and ends the
// run with status 1.
[[noreturn]] void fail_on(const char* name, const char* reason);

// Warns about `name`; the run goes on.
void warn_on(const char* name, const char* reason);

// Reports a mistake in the command line, `before`, then `word` shown as a
// name (if not null), then `after`; points to --help, and ends the run with
// status 1.
[[noreturn]] void fail_usage(const char* before, const char* word = nullptr, const char* after = "");
