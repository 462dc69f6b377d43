// The console's messages.
#include "cli/console.h"

#include <cstring>

namespace {

void put_text(OutputStream* out, const char* text) { output_bytes(out, text, std::strlen(text)); }

// A byte of a name as it is shown: a to z as A to Z, a control byte (below
// 0x20, and 0x7F) as "?", any other as it is.
unsigned char shown(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return '?';
    return static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

void put_name(OutputStream* out, const char* name) {
    for (const char* c = name; *c != '\0'; ++c) output_byte(out, shown(*c));
}

}  // namespace

void console_start(Console* console) {
    output_start(&console->out, console_output());
    console->immediate = console_output_is_device();
}

void say(Console* console, const char* text) { put_text(&console->out, text); }

void say_char(Console* console, char c) { output_byte(&console->out, static_cast<unsigned char>(c)); }

void say_name(Console* console, const char* name) { put_name(&console->out, name); }

void show(Console* console) {
    if (console->immediate) output_flush(&console->out);
}

void write_out(Console* console) { output_flush(&console->out); }

void move_to_error(Console* console) {
    console->out.file = console_error();
    console->immediate = true;
    output_flush(&console->out);
}

void fail(Console* console, const char* before, const char* name, const char* after) {
    write_out(console);
    OutputStream err;
    output_start(&err, console_error());
    put_text(&err, before);
    if (name) put_name(&err, name);
    put_text(&err, after);
    output_flush(&err);
    finish(console, 1);
}

void finish(Console* console, int status) {
    // A message that can't be shown does not change how the run ended.
    output_flush(&console->out);
    process_exit(status);
}
