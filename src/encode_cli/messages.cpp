// quelp-encode's messages.
#include "encode_cli/messages.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// The bytes shown of each end of a name too long to show whole.
constexpr std::size_t NAME_SHOWN_END = 500;

// Every message fits, whole: its own words are short, and a name is shown
// from at most NAME_SHOWN_WHOLE of its bytes (each end may run three bytes
// over, to finish its last character), each character of at least one byte
// in at most SHOWN_CHAR_MAX.
static_assert(2 * (NAME_SHOWN_END + 3) + 3 <= NAME_SHOWN_WHOLE, "a shortened name is shorter");
static_assert(NAME_SHOWN_WHOLE * SHOWN_CHAR_MAX + 1024 <= sizeof(Message::text),
              "a message holds its name and its words");

// Adds the characters of `name` that begin before `end`, as the console
// shows them: on Windows in its code page, as quelp shows its names.
// `starts_name`: `name` is the whole name's start, not a part shown after
// "...".
void add_shown(Message* message, const char* name, const char* end, bool starts_name) {
    for (const char* c = name; c < end && *c != '\0';) {
        char shown[SHOWN_CHAR_MAX];
        std::size_t count;
        c += name_char_shown(c, starts_name && c == name, shown, &count);
        if (count > sizeof message->text - message->size) return;
        std::memcpy(message->text + message->size, shown, count);
        message->size += count;
    }
}

}  // namespace

void message_start(Message* message) {
    message->size = 0;
    message_add(message, "quelp-encode: ");
}

void message_add(Message* message, const char* text) {
    std::size_t room = sizeof message->text - message->size;
    std::size_t size = std::strlen(text);
    if (size > room) size = room;
    std::memcpy(message->text + message->size, text, size);
    message->size += size;
}

void message_add_name(Message* message, const char* name) {
    std::size_t size = std::strlen(name);
    if (size <= NAME_SHOWN_WHOLE) {
        add_shown(message, name, name + size, true);
        return;
    }
    // The end is shown from the start of a character: a UTF-8 sequence is
    // never entered by its continuation bytes.
    const char* tail = name + size - NAME_SHOWN_END;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(*tail) & 0xC0) == 0x80; ++back) --tail;
    add_shown(message, name, name + NAME_SHOWN_END, true);
    message_add(message, "...");
    add_shown(message, tail, name + size, false);
}

void message_add_number(Message* message, unsigned long long number) {
    char digits[24];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    message_add(message, digits + at);
}

void messages_start(Messages* messages) {
    messages->in_input = false;
    messages->in_output = false;
    messages->text_begun = false;
}

namespace {

// Nothing more can be said if standard error itself fails.
void write_message(const Message* message) { (void)file_write(console_error(), message->text, message->size); }

}  // namespace

void message_send(const Messages* messages, const Message* message) {
    if (!messages->in_input && !messages->in_output) write_message(message);
}

void message_send_failure(const Messages* messages, const Message* message) {
    if (!messages->in_input && !(messages->in_output && messages->text_begun)) write_message(message);
}

bool stream_is(FileHandle stream, FileHandle file) { return !file_is_device(stream) && files_are_same(stream, file); }

bool stream_is_named(FileHandle stream, const char* name) {
    return !file_is_device(stream) && file_is_same(stream, name);
}

void keep_messages_out_of_input(Messages* messages, FileHandle file) {
    if (stream_is(console_error(), file)) messages->in_input = true;
}

namespace {

bool is_standard_stream(const char* name) { return !name || std::strcmp(name, "-") == 0; }

// Tells whether the standard stream `stream` is the input or the output
// file that the command line names.
bool is_named_file(FileHandle stream, const char* input, const char* output) {
    if (is_standard_stream(input) ? stream_is(stream, console_input()) : stream_is_named(stream, input)) return true;
    return !is_standard_stream(output) && stream_is_named(stream, output);
}

}  // namespace

void keep_messages_out_of_input_named(Messages* messages, const char* name) {
    if (is_standard_stream(name))
        keep_messages_out_of_input(messages, console_input());
    else if (stream_is_named(console_error(), name))
        messages->in_input = true;
}

void keep_messages_out_of_output(Messages* messages, FileHandle file) {
    if (stream_is(console_error(), file)) messages->in_output = true;
}

void keep_messages_out_of_output_named(Messages* messages, const char* name) {
    if (is_standard_stream(name))
        keep_messages_out_of_output(messages, console_output());
    else if (stream_is_named(console_error(), name))
        messages->in_output = true;
}

FileHandle answer_stream(const char* input, const char* output) {
    if (!is_named_file(console_output(), input, output)) return console_output();
    return is_named_file(console_error(), input, output) ? NO_FILE : console_error();
}

void text_begins(Messages* messages) { messages->text_begun = true; }

namespace {

// Puts together a message about `name` and sends it, as a failure's or as
// a warning's.
void send_about(const Messages* messages, bool failure, const char* label, const char* name, const char* reason) {
    Message message;
    message_start(&message);
    message_add(&message, label);
    if (name) {
        // An empty name is shown as a shell quotes it, as other tools show
        // it, so that the message still names what was given.
        if (*name == '\0')
            message_add(&message, "''");
        else
            message_add_name(&message, name);
        message_add(&message, ": ");
    }
    message_add(&message, reason);
    message_add(&message, "\n");
    if (failure)
        message_send_failure(messages, &message);
    else
        message_send(messages, &message);
}

}  // namespace

void end_run(int status) { process_exit(status); }

void fail_on(const Messages* messages, const char* name, const char* reason) {
    send_about(messages, true, "", name, reason);
    end_run(1);
}

void warn_on(const Messages* messages, const char* name, const char* reason) {
    send_about(messages, false, "warning: ", name, reason);
}

void fail_to_open(const Messages* messages, const char* name) { fail_on(messages, name, "cannot open for reading"); }

void fail_to_read(const Messages* messages, const char* name) { fail_on(messages, name, "read error"); }

void fail_to_create(const Messages* messages, const char* name) { fail_on(messages, name, "cannot create"); }

void fail_as_input(const Messages* messages, const char* name) { fail_on(messages, name, "is the input file"); }

void fail_to_write(const Messages* messages, const char* name) { fail_on(messages, name, "write error"); }

void fail_usage(const Messages* messages, const char* before, const char* word, const char* after) {
    Message message;
    message_start(&message);
    message_add(&message, before);
    if (word) message_add_name(&message, word);
    message_add(&message, after);
    message_add(&message, "\nTry 'quelp-encode --help' for more information.\n");
    message_send_failure(messages, &message);
    end_run(1);
}
