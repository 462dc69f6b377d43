// The console's messages.
#include "cli/console.h"

#include <cstring>

#include "platform/platform.h"

namespace {

void put_text(OutputStream* out, const char* text) { output_bytes(out, text, std::strlen(text)); }

// A byte of a name as it is shown: a to z as A to Z, a control byte (below
// 0x20, and 0x7F) as "?", any other as it is.
unsigned char shown(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return '?';
    return static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

// A name as the console shows it: a to z turned to A to Z, control bytes
// to "?", and each other character as the platform shows it.
void put_name(OutputStream* out, const char* name) {
    for (const char* c = name; *c != '\0';) {
        if (static_cast<unsigned char>(*c) < 0x80) {
            output_byte(out, shown(*c++));
            continue;
        }
        char bytes[SHOWN_CHAR_MAX];
        std::size_t count;
        c += name_char_shown(c, c == name, bytes, &count);
        output_bytes(out, bytes, count);
    }
}

// Both standard streams are taken: nothing meant for standard output has
// anywhere left to go.
bool messages_dropped(const Console* console) { return console->output_taken && console->error_taken; }

void keep_out(Console* console, bool output_is_it, bool error_is_it) {
    // A terminal keeps nothing: what is shown there is never read back as
    // data nor kept with the output, so that standard error stays open to
    // messages even when the output is that terminal.
    if (error_is_it && !file_is_terminal(console_error())) console->error_taken = true;
    if (output_is_it && !console->output_taken) {
        console->output_taken = true;
        console->out.file = console_error();
        console->immediate = true;
    }
    if (messages_dropped(console))
        console->out.count = 0;  // what was gathered is dropped too
    else if (console->output_taken)
        output_flush(&console->out);
}

}  // namespace

void console_start(Console* console) {
    output_start(&console->out, console_output());
    console->immediate = console_output_is_device();
    console->output_taken = false;
    console->error_taken = false;
    console->typed_on = NO_FILE;
}

void say(Console* console, const char* text) {
    if (!messages_dropped(console)) put_text(&console->out, text);
}

void say_char(Console* console, char c) {
    if (!messages_dropped(console)) output_byte(&console->out, static_cast<unsigned char>(c));
}

void say_name(Console* console, const char* name) {
    if (!messages_dropped(console)) put_name(&console->out, name);
}

void show_progress(Console* console) {
    if (console->immediate) output_flush(&console->out);
}

void show_question(Console* console) { output_flush(&console->out); }

bool all_said_delivered(Console* console) {
    return output_flush(&console->out) && !file_is_stand_in(console->out.file);
}

void keep_messages_out_of(Console* console, FileHandle file) {
    keep_out(console, files_are_same(console_output(), file), files_are_same(console_error(), file));
}

void keep_messages_out_of_named(Console* console, const char* name) {
    keep_out(console, file_is_same(console_output(), name), file_is_same(console_error(), name));
}

void tell(Console* console, const char* before, const char* name, const char* after) {
    // What standard output gathered goes first: a log of both keeps the
    // order of events.
    output_flush(&console->out);
    if (console->error_taken) return;
    OutputStream err;
    output_start(&err, console_error());
    put_text(&err, before);
    if (name) put_name(&err, name);
    put_text(&err, after);
    output_flush(&err);
}

void fail(Console* console, const char* before, const char* name, const char* after) {
    tell(console, before, name, after);
    finish(console, 1);
}

void finish(Console* console, int status) {
    // A message that can't be shown does not change how the run ended.
    output_flush(&console->out);
    if (status != 0 && console->typed_on != NO_FILE) terminal_discard_input(console->typed_on);
    process_exit(status);
}
