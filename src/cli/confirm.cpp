// The overwrite confirmation.
#include "cli/confirm.h"

#include "cli/messages.h"
#include "platform/platform.h"

namespace {

// Where the question is written, if anywhere.
FileHandle question_file(const Console* console) {
    return console->output_taken && console->error_taken ? NO_FILE : console->out.file;
}

}  // namespace

bool confirm_overwrite(Console* console, const char* name, FileHandle input, bool input_is_standard) {
    if (!file_exists(name)) return false;
    // The answer comes from standard input, unless that is the input ("-"):
    // then from the terminal that controls the run, if there is one.
    FileHandle keys = input_is_standard ? controlling_terminal_open() : console_input();
    // The input is typed on the very terminal the answer would come from: a
    // key typed ahead would be part of the data, and the data can't wait for
    // the question, which comes only once the name line is in. What was
    // typed ahead is dropped with the run (see finish), rather than left for
    // the shell to run.
    if (keys != NO_FILE && same_terminal(keys, input)) refuse_as_typed(console, name);
    // A key read from the input itself would take a byte of the data for
    // the answer, and one read from the file in question a byte of what it
    // holds.
    bool answerable = keys != NO_FILE && !files_are_same(keys, input) && !file_is_same(keys, name);

    say_overwrite_warning(console, name);
    for (;;) {
        ask_to_overwrite(console);
        int key = answerable ? console_read_key(keys, question_file(console)) : CONSOLE_ENDED;
        if (key == CONSOLE_CONTINUED) continue;               // back from Ctrl-Z: ask again
        if (key == CONSOLE_ENDED) refuse_overwrite(console);  // no answer will ever come
        say_char(console, static_cast<char>(key));            // the echo
        if (key == 'y' || key == 'Y') {
            say(console, "\n");
            show_progress(console);
            return true;
        }
        if (key == 'n' || key == 'N') refuse_overwrite(console);
    }
}
