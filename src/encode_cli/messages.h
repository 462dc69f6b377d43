// quelp-encode's messages on standard error, in the form today's tools use:
// "quelp-encode: NAME: reason". A message is put together in a buffer of
// its own and written at once, always whole and with its line end: a name,
// the only part of a message that has no bound, is shortened visibly when
// it is too long to show sensibly.
//
// No message goes into the input, nor into the text: where standard error
// is the input, every later message is dropped; where it is the output, a
// failure that ends the run before any text was written is still told, so
// that a log made with 2>&1 says why the run failed, and every other
// message is dropped. The exit status still tells how the run ended.
//
// Every run ends here: each failure has a helper of its own, which tells it
// and ends the run with status 1, and end_run ends any run; nothing else in
// quelp-encode calls process_exit.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// What the run knows of where its messages may go.
struct Messages {
    bool in_input;    // standard error is the input: nothing more is written there
    bool in_output;   // standard error is the output: only a failure before the text is
    bool text_begun;  // the output has had text
};

void messages_start(Messages* messages);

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

// Writes the message, a warning or a note, to standard error, unless that
// is the input or the output.
void message_send(const Messages* messages, const Message* message);

// Writes the message of a failure that ends the run to standard error,
// unless that is the input, or the output once the text has begun.
void message_send_failure(const Messages* messages, const Message* message);

// Tells whether the standard stream `stream` is `file` itself, so that a
// message written to it would go into that file. A terminal is not: it
// shows the text and the messages alike, and keeps neither.
bool stream_is(FileHandle stream, FileHandle file);

// The same for the file `name` stands for.
bool stream_is_named(FileHandle stream, const char* name);

// Keeps every later message out of `file`, the input, which must hold its
// own bytes alone: quelp-encode's messages all go to standard error, so only
// that stream is judged, and where it is `file` (and not a device) they are
// dropped. quelp's console, whose messages go to standard output too, has
// its own rule (cli/console.h, keep_messages_out_of).
void keep_messages_out_of_input(Messages* messages, FileHandle file);

// The same for the input the command line names, before it is opened:
// `name`, or standard input for none or "-".
void keep_messages_out_of_input_named(Messages* messages, const char* name);

// The same for `file`, the output, where a failure before the text is
// still told (see above), and for the output the command line names
// (standard output for none or "-").
void keep_messages_out_of_output(Messages* messages, FileHandle file);
void keep_messages_out_of_output_named(Messages* messages, const char* name);

// Where the help or the version goes, the answer a run is for: standard
// output, or, if standard output is the input or the output file the
// command line names (`input`, `output`: none or "-" for the standard
// streams), standard error; if that is one of them too, nowhere (NO_FILE).
FileHandle answer_stream(const char* input, const char* output);

// Tells that the output is about to have text: from here on, a message
// into it would be mixed with the text.
void text_begins(Messages* messages);

// Ends the run with `status`: the one way out of every run.
[[noreturn]] void end_run(int status);

// Reports a failure about `name` (left out if null; an empty name shows as
// '') for `reason` and ends the run with status 1.
[[noreturn]] void fail_on(const Messages* messages, const char* name, const char* reason);

// Warns about `name`; the run goes on.
void warn_on(const Messages* messages, const char* name, const char* reason);

// The failures of a run's files, each spelled once: `name` can't be opened
// to read, a read of it failed, it can't be created (or emptied), it is the
// input itself, a write to it failed. Each ends the run with status 1.
[[noreturn]] void fail_to_open(const Messages* messages, const char* name);
[[noreturn]] void fail_to_read(const Messages* messages, const char* name);
[[noreturn]] void fail_to_create(const Messages* messages, const char* name);
[[noreturn]] void fail_as_input(const Messages* messages, const char* name);
[[noreturn]] void fail_to_write(const Messages* messages, const char* name);

// How messages name the standard streams.
constexpr const char* STANDARD_INPUT = "standard input";
constexpr const char* STANDARD_OUTPUT = "standard output";

// Reports a mistake in the command line, `before`, then `word` shown as a
// name (if not null), then `after`; points to --help, and ends the run with
// status 1.
[[noreturn]] void fail_usage(const Messages* messages, const char* before, const char* word = nullptr,
                             const char* after = "");
