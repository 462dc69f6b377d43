// The overwrite confirmation.
#include "cli/confirm.h"

#include "platform/platform.h"

namespace {

[[noreturn]] void refuse(Console* console) {
    say(console, "\nProgram terminated : output file unchanged\n");
    finish(console, 1);
}

// Where the question is written, if anywhere.
FileHandle question_file(const Console* console) {
    return console->output_taken && console->error_taken ? NO_FILE : console->out.file;
}

}  // namespace

void confirm_overwrite(Console* console, const char* name, FileHandle input) {
    if (!file_exists(name)) return;
    // A key read from the input itself would take a byte of the data for
    // the answer, and one read from the file in question a byte of what it
    // holds.
    bool answerable = !files_are_same(console_input(), input) && !file_is_same(console_input(), name);

    say(console, "WARNING: Output file ");
    say_name(console, name);
    say(console, " already exists and will be overwritten\n");
    for (;;) {
        say(console, "\nDo you wish to procede (Y/N)? ");
        write_out(console);
        int key = answerable ? console_read_key(question_file(console)) : CONSOLE_ENDED;
        if (key == CONSOLE_CONTINUED) continue;     // back from Ctrl-Z: ask again
        if (key == CONSOLE_ENDED) refuse(console);  // no answer will ever come
        say_char(console, static_cast<char>(key));  // the echo
        if (key == 'y' || key == 'Y') {
            say(console, "\n");
            show(console);
            return;
        }
        if (key == 'n' || key == 'N') refuse(console);
    }
}
