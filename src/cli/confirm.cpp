// The overwrite confirmation.
#include "cli/confirm.h"

#include "platform/platform.h"

namespace {

[[noreturn]] void refuse(Console* console) {
    say(console, "\nProgram terminated : output file unchanged\n");
    finish(console, 1);
}

}  // namespace

void confirm_overwrite(Console* console, const char* name) {
    if (!file_is_readable(name, Links::Refuse)) return;

    say(console, "WARNING: Output file ");
    say_name(console, name);
    say(console, " already exists and will be overwritten\n");
    for (;;) {
        say(console, "\nDo you wish to procede (Y/N)? ");
        show(console);
        int key = console_read_key();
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
