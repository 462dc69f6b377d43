// quelp's help and version.
#include "cli/help.h"

#include <cstring>

#include "platform/platform.h"

namespace {

const char USAGE[] = "Usage : quelp input-file [output-file]\n";

// What the help says after the usage line.
const char HELP[] =
    "Decodes an MS-DOS encoded text file back into the file it stands for.\n"
    "\n"
    "  quelp input-file              writes the file that the input's first line\n"
    "                                names; if that file exists, asks first\n"
    "                                whether to replace it (Y/N)\n"
    "  quelp input-file output-file  writes output-file instead, and replaces an\n"
    "                                existing file of that name without asking\n"
    "  quelp --help                  shows this help\n"
    "  quelp --version               shows the version\n"
    "\n"
    "A - is standard input as input-file, and standard output as output-file.\n"
    "Any other word is a file name: a file named --help is decoded as ";
// ... the name of a file named --help in the current folder, then:
const char HELP_END[] =
    "--help.\n"
    "The manual: man quelp (on Windows, README.txt beside quelp.exe).\n";

// QUELP_VERSION must be a macro that expands to a quoted string literal, since it is joined to its
// neighbours at compile time.
const char VERSION[] = "quelp " QUELP_VERSION "\n";

}  // namespace

void answer_help_or_version(Console* console, const char* word) {
    bool help = std::strcmp(word, "--help") == 0 || is_system_help_word(word);
    if (!help && std::strcmp(word, "--version") != 0) return;
    if (help) {
        say(console, USAGE);
        say(console, HELP);
        say(console, current_folder_prefix());
        say(console, HELP_END);
    } else {
        say(console, VERSION);
    }
    // The answer is what the run was for: one that went nowhere is a
    // failure, as a failed write of the output is.
    if (!all_said_delivered(console)) fail(console, "Error : Unable to write standard output\n", nullptr, "");
    finish(console, 0);
}

void fail_usage(Console* console) { fail(console, USAGE, nullptr, ""); }
