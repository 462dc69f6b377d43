// quelp's messages, each spelled once.
#include "cli/messages.h"

#include <cctype>
#include <cstdio>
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

const char VERSION[] = "quelp " QUELP_VERSION "\n";

// How the input's name is written in a command the user may copy: as it
// is where no shell gives any of its characters a meaning, in double
// quotes where only blanks and the like would need them, and otherwise
// (controls, bytes outside ASCII, quotes, standard input) as FILE, to be
// replaced by hand. A name that begins with "-" is given a "./".
const char* name_as_command_word(const char* name, char* word, std::size_t room) {
    std::size_t length = std::strlen(name);
    bool plain = true;
    for (const char* c = name; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte > 0x7E || std::strchr(shell_quote_breakers(), byte)) return "FILE";
        if (!std::isalnum(byte) && !std::strchr("._/-+,@%:=", byte)) plain = false;
    }
    if (std::strcmp(name, "-") == 0 || length + 5 > room) return "FILE";
    // The room was checked above.
    (void)std::snprintf(word, room, plain ? "%s%s" : "\"%s%s\"", name[0] == '-' ? current_folder_prefix() : "", name);
    return word;
}

// The file the command shown writes the repaired text to: repaired.txt,
// unless that is the input itself, which quelp-encode would refuse to
// write over.
const char* repaired_name(FileHandle input) {
    return file_is_same(input, "repaired.txt") ? "repaired-2.txt" : "repaired.txt";
}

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

[[noreturn]] void fail_to_open_input(Console* console, const char* name, bool with_hint) {
    fail(console, "Error : Cannot open input file ", name, with_hint ? "\nTry 'quelp --help'.\n" : "\n");
}
[[noreturn]] void fail_to_read_input(Console* console, const char* name) {
    fail(console, "Error : Cannot read input file ", name, "\n");
}
[[noreturn]] void fail_to_open_output(Console* console, const char* name) {
    fail(console, "Error : Unable to open output file ", name, "\n");
}
[[noreturn]] void fail_as_input(Console* console, const char* name) {
    fail(console, "Error : Output file ", name, " is the input file\n");
}
[[noreturn]] void fail_as_encoded_text(Console* console, const char* name) {
    fail(console, "Error : Output file ", name, " is an encoded text, not replaced\n");
}
[[noreturn]] void fail_to_write_output(Console* console, const char* name) {
    fail(console, "Error : Unable to write output file ", name, "\n");
}

// The warning after a run whose input shows damage: what it showed, and
// where quelp-encode can mend it, the command that does; then the same as
// data, for a host that shows it apart (console_tell_damage). It changes
// nothing of the run: the output and the status are what they would be
// without it.
void warn_of_damage(Console* console, const char* input_name, FileHandle input, const Judgement* judgement) {
    char sentence[1024];
    describe_damage(judgement, sentence, sizeof sentence);
    char after[sizeof sentence + 2 * NAME_SIZE];
    int size = std::snprintf(after, sizeof after, " is not a well-formed encoded text: %s\n", sentence);
    char word[NAME_SIZE];
    bool mendable = damage_is_mendable(judgement);
    // A warning cut short by its room still warns.
    if (mendable && size > 0)
        (void)std::snprintf(after + size, sizeof after - static_cast<std::size_t>(size),
                            "To repair it: quelp-encode --repair -o %s %s\n", repaired_name(input),
                            name_as_command_word(input_name, word, sizeof word));
    tell(console, "WARNING: Input file ", input_name, after);
    console_tell_damage(sentence, mendable);
}

void say_converting(Console* console, const char* input_name, const char* output_name) {
    say(console, "Converting ");
    say_name(console, input_name);
    say(console, " into ");
    say_name(console, output_name);
    say(console, "\n");
    show_progress(console);
}

void say_overwrite_warning(Console* console, const char* name) {
    say(console, "WARNING: Output file ");
    say_name(console, name);
    say(console, " already exists and will be overwritten\n");
}

void ask_to_overwrite(Console* console) {
    say(console, "\nDo you wish to procede (Y/N)? ");
    show_question(console);
}

void refuse_overwrite(Console* console) {
    say(console, "\nProgram terminated : output file unchanged\n");
    finish(console, 1);
}

void refuse_as_typed(Console* console, const char* name) {
    fail(console, "Error : Output file ", name, " already exists, and the input is the terminal that would answer\n");
}
