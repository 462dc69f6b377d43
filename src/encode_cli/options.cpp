// Reading quelp-encode's command line.
#include "encode_cli/options.h"

#include <cstring>
#include <string>

#include "encode/layout.h"
#include "encode_cli/messages.h"
#include "format/format.h"
#include "platform/platform.h"

namespace {

const char HELP[] =
    "Usage: quelp-encode [OPTION]... [FILE]\n"
    "  or:  quelp-encode --repair [OPTION]... [FILE]\n"
    "Encode FILE as text that quelp, and the DOS program it follows, decode\n"
    "back into FILE's bytes. The text goes to standard output.\n"
    "With --repair, FILE is such a text that was damaged on its way, and the\n"
    "text written is what it was before.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -n, --name=NAME      the name line: the file the decoder makes\n"
    "                         (default: FILE's base name, needed for standard\n"
    "                         input; with --repair, the text's own name line)\n"
    "  -w, --width=N        data lines of at most N characters, 4 to 98 (default 76)\n"
    "      --lf             end lines with LF (default: CR LF, as DOS text has them)\n"
    "      --exact          fail if the decoded file can't be FILE byte for byte\n"
    "      --repair         mend such a text: lines re-wrapped or joined, blanks\n"
    "                         at line ends, '> ' quoting, a mail's header and\n"
    "                         signature, CR line ends, a byte order mark, UTF-16,\n"
    "                         quoted-printable; fail where it can't be certain\n"
    "  -o, --output=OUTPUT  write the text to OUTPUT instead of standard output\n"
    "                         (- is standard output)\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "The decoded file is the input byte for byte whenever the input's zero bytes\n"
    "allow it; otherwise quelp-encode says how many zero bytes it will gain.\n";

const char VERSION[] = "quelp-encode (quelp) " QUELP_VERSION "\n";

enum class Choice { Name, Width, Lf, Exact, Repair, Output, Help, Version };

struct LongOption {
    const char* name;
    Choice choice;
    bool takes_value;
};

const LongOption LONG_OPTIONS[] = {
    {"name", Choice::Name, true},    {"width", Choice::Width, true},      {"lf", Choice::Lf, false},
    {"exact", Choice::Exact, false}, {"repair", Choice::Repair, false},   {"output", Choice::Output, true},
    {"help", Choice::Help, false},   {"version", Choice::Version, false},
};

// A mistake in the command line, as fail_usage tells it.
struct Mistake {
    const char* before;
    std::string word;  // shown as a name, if there is one
    bool has_word;
    const char* after;
};

// The command line as read so far.
struct Reading {
    Messages* messages;
    Options options;
    // The help or the version, once asked for, or the first mistake. Each
    // is told when the whole line has been read, so that it can be kept out
    // of the files the line names; whichever came first is told.
    const char* answer;
    bool mistaken;
    Mistake mistake;
};

// Keeps the first mistake in the command line to be told once the line is
// read, unless an answer was asked for first; reading goes on either way.
void mistake(Reading* reading, const char* before, const char* word = nullptr, const char* after = "") {
    if (reading->answer || reading->mistaken) return;
    reading->mistaken = true;
    reading->mistake = {before, word ? word : "", word != nullptr, after};
}

// Writes the help or the version where answer_stream says.
[[noreturn]] void give(const Reading* reading, const char* text) {
    const Options& options = reading->options;
    if (file_is_stand_in(console_output())) fail_to_write(reading->messages, STANDARD_OUTPUT);
    FileHandle stream = answer_stream(options.input, options.output);
    if (stream == NO_FILE) end_run(0);
    // Standard output is binary; its lines are written as the system's text.
    bool written = stream == console_output() ? console_write_text(text) : file_write(stream, text, std::strlen(text));
    // Where the answer went to standard error, nothing can tell that it
    // failed but the status.
    if (!written && stream == console_output()) fail_to_write(reading->messages, STANDARD_OUTPUT);
    end_run(written ? 0 : 1);
}

unsigned read_width(Reading* reading, const char* text) {
    static_assert(SHORTEST_WIDTH == 4 && LONGEST_WIDTH == 98 && DEFAULT_WIDTH == 76,
                  "the help and this message name the widths");
    unsigned width = 0;
    bool digits = *text != '\0';
    for (const char* c = text; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9';
        if (digits && width <= LONGEST_WIDTH) width = width * 10 + static_cast<unsigned>(*c - '0');
    }
    if (!digits || width < SHORTEST_WIDTH || width > LONGEST_WIDTH) {
        mistake(reading, "invalid width '", text, "': it must be 4 to 98");
        return reading->options.width;
    }
    return width;
}

void apply(Reading* reading, Choice choice, const char* value) {
    Options* options = &reading->options;
    switch (choice) {
        case Choice::Name:
            options->name = value;
            break;
        case Choice::Width:
            options->width = read_width(reading, value);
            break;
        case Choice::Lf:
            options->lf = true;
            break;
        case Choice::Exact:
            options->exact = true;
            break;
        case Choice::Repair:
            options->repair = true;
            break;
        case Choice::Output:
            options->output = value;
            break;
        case Choice::Help:
            if (!reading->answer) reading->answer = HELP;
            break;
        case Choice::Version:
            if (!reading->answer) reading->answer = VERSION;
            break;
    }
}

// The long option that `word` (after "--", its first `size` characters)
// names in full or by a prefix. No two of the options begin alike, so a
// prefix names one.
const LongOption* find_long(const char* word, std::size_t size) {
    // An empty word, as in "--=x", would match every entry, so the size must be above zero.
    // "--wid=80" arrives with size 3 and finds "width".
    for (const LongOption& option : LONG_OPTIONS)
        if (size > 0 && std::strlen(option.name) >= size && std::strncmp(option.name, word, size) == 0) return &option;
    return nullptr;
}

// Reads the long option at argv[*i], and its value from the next word if
// it needs one.
void read_long(Reading* reading, int argc, char** argv, int* i) {
    const char* word = argv[*i] + 2;
    const char* equals = std::strchr(word, '=');
    std::size_t size = equals ? static_cast<std::size_t>(equals - word) : std::strlen(word);
    const LongOption* option = find_long(word, size);
    if (!option) {
        // The option as written, up to any "=".
        std::string shown(argv[*i], size + 2);
        mistake(reading, "unrecognized option '", shown.c_str(), "'");
        return;
    }
    const char* value = "";  // what a choice that takes no value is given
    if (equals) {
        if (!option->takes_value) return mistake(reading, "option '--", option->name, "' doesn't allow an argument");
        value = equals + 1;
    } else if (option->takes_value) {
        if (*i + 1 >= argc) return mistake(reading, "option '--", option->name, "' requires an argument");
        value = argv[++*i];
    }
    apply(reading, option->choice, value);
}

// Reads the short option at argv[*i]: -n NAME, -nNAME, and so on.
void read_short(Reading* reading, int argc, char** argv, int* i) {
    const char letter[2] = {argv[*i][1], '\0'};
    Choice choice = Choice::Name;
    if (letter[0] == 'w')
        choice = Choice::Width;
    else if (letter[0] == 'o')
        choice = Choice::Output;
    else if (letter[0] != 'n')
        return mistake(reading, "invalid option -- '", letter, "'");
    const char* value = argv[*i] + 2;
    if (*value == '\0') {
        if (*i + 1 >= argc) return mistake(reading, "option requires an argument -- '", letter, "'");
        value = argv[++*i];
    }
    apply(reading, choice, value);
}

// Tells the mistake, kept out of the input the line names, and ends the
// run with status 1.
[[noreturn]] void fail_on_mistake(Reading* reading) {
    keep_messages_out_of_input_named(reading->messages, reading->options.input);
    const Mistake& mistake = reading->mistake;
    fail_usage(reading->messages, mistake.before, mistake.has_word ? mistake.word.c_str() : nullptr, mistake.after);
}

}  // namespace

Options read_options(Messages* messages, int argc, char** argv) {
    Reading reading = {messages, {nullptr, nullptr, nullptr, DEFAULT_WIDTH, false, false, false}, nullptr, false, {}};
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        bool is_option = !options_ended && word[0] == '-' && word[1] != '\0';
        if (is_option && std::strcmp(word, "--") == 0)
            options_ended = true;
        else if (is_option && word[1] == '-')
            read_long(&reading, argc, argv, &i);
        else if (is_option)
            read_short(&reading, argc, argv, &i);
        else if (!options_ended && is_system_help_word(word))
            apply(&reading, Choice::Help, "");
        else if (reading.options.input)
            mistake(&reading, "extra operand '", word, "'");
        else
            reading.options.input = word;
    }
    // A repaired text decodes exactly to what it stood for, or is not written.
    if (reading.options.repair && reading.options.exact)
        mistake(&reading, "--exact is for encoding: --repair writes what the text stood for, or nothing");
    if (reading.mistaken) fail_on_mistake(&reading);
    if (reading.answer) give(&reading, reading.answer);
    return reading.options;
}
