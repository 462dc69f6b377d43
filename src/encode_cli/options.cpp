// Reading quelp-encode's command line.
#include "encode_cli/options.h"

#include <cstring>

#include "encode/layout.h"
#include "encode_cli/messages.h"
#include "platform/platform.h"

namespace {

// The width limits and the default are written out as text here and in read_width's message, apart
// from SHORTEST_WIDTH, LONGEST_WIDTH and the 76 in read_options, so a change to one must be
// carried to the others by hand.
const char HELP[] =
    "Usage: quelp-encode [OPTION]... [FILE]\n"
    "Encode FILE as text that quelp, and the DOS program it follows, decode\n"
    "back into FILE's bytes. The text goes to standard output.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -n, --name=NAME      the name line: the file the decoder makes\n"
    "                         (default: FILE's base name; needed for standard input)\n"
    "  -w, --width=N        data lines of at most N characters, 4 to 98 (default 76)\n"
    "      --lf             end lines with LF (default: CR LF, as DOS text has them)\n"
    "      --exact          fail if the decoded file can't be FILE byte for byte\n"
    "  -o, --output=OUTPUT  write the text to OUTPUT instead of standard output\n"
    "                         (- is standard output)\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "The decoded file is the input byte for byte whenever the input's zero bytes\n"
    "allow it; otherwise quelp-encode says how many zero bytes it will gain.\n";

const char VERSION[] = "quelp-encode (quelp) " QUELP_VERSION "\n";

enum class Choice { Name, Width, Lf, Exact, Output, Help, Version };

struct LongOption {
    const char* name;
    Choice choice;
    bool takes_value;
};

// find_long takes the first entry that matches, so a new option that begins like one of these
// would make their shared prefixes depend on the order here.
const LongOption LONG_OPTIONS[] = {
    {"name", Choice::Name, true},        {"width", Choice::Width, true},   {"lf", Choice::Lf, false},
    {"exact", Choice::Exact, false},     {"output", Choice::Output, true}, {"help", Choice::Help, false},
    {"version", Choice::Version, false},
};

[[noreturn]] void say_and_exit(const char* text) {
    // A closed standard output, which the null device stands in for, would take the text and lose
    // it; checking first turns that into a reported failure with status 1.
    if (file_is_stand_in(console_output()) || !file_write(console_output(), text, std::strlen(text)))
        fail_on("standard output", "write error");
    process_exit(0);
}

unsigned read_width(const char* text) {
    unsigned width = 0;
    bool digits = *text != '\0';
    for (const char* c = text; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9';
        // Digits stop being added once the width has passed the limit, so a long number can't
        // overflow and wrap back into range: with a limit of 98, "1000" goes 1, 10, 100 and stays
        // at 100, which is refused below. The loop still checks the characters that follow.
        if (digits && width <= LONGEST_WIDTH) width = width * 10 + static_cast<unsigned>(*c - '0');
    }
    if (!digits || width < SHORTEST_WIDTH || width > LONGEST_WIDTH)
        fail_usage("invalid width '", text, "': it must be 4 to 98");
    return width;
}

// Options take effect in the order given: a later value replaces an earlier one, and --help or
// --version ends the run before later words are checked. `value` is null for the options that take
// none.
void apply(Options* options, Choice choice, const char* value) {
    switch (choice) {
        case Choice::Name:
            options->name = value;
            break;
        case Choice::Width:
            options->width = read_width(value);
            break;
        case Choice::Lf:
            options->lf = true;
            break;
        case Choice::Exact:
            options->exact = true;
            break;
        case Choice::Output:
            options->output = value;
            break;
        case Choice::Help:
            // No break is needed, since say_and_exit never returns.
            say_and_exit(HELP);
        case Choice::Version:
            say_and_exit(VERSION);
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
void read_long(Options* options, int argc, char** argv, int* i) {
    const char* word = argv[*i] + 2;
    const char* equals = std::strchr(word, '=');
    std::size_t size = equals ? static_cast<std::size_t>(equals - word) : std::strlen(word);
    const LongOption* option = find_long(word, size);
    if (!option) {
        // The option as written, up to any "=".
        char shown[256];
        // The added 2 counts the leading "--". At most 255 bytes are kept, which leaves room for
        // the terminator.
        std::size_t kept = size + 2 < sizeof shown ? size + 2 : sizeof shown - 1;
        std::memcpy(shown, argv[*i], kept);
        shown[kept] = '\0';
        fail_usage("unrecognized option '", shown, "'");
    }
    const char* value = nullptr;
    // "--name=" gives an empty value, not a missing one, while "--lf=" is refused even with
    // nothing after the "=".
    if (equals) {
        if (!option->takes_value) fail_usage("option '--", option->name, "' doesn't allow an argument");
        value = equals + 1;
    } else if (option->takes_value) {
        if (*i + 1 >= argc) fail_usage("option '--", option->name, "' requires an argument");
        // Moving the caller's index keeps read_options from reading the value again as a word of
        // its own. The value may begin with "-": "--output --lf" names a file "--lf".
        value = argv[++*i];
    }
    apply(options, option->choice, value);
}

// Reads the short option at argv[*i]: -n NAME, -nNAME, and so on.
void read_short(Options* options, int argc, char** argv, int* i) {
    const char letter[2] = {argv[*i][1], '\0'};
    // Name stands for 'n' from the start; the last branch below refuses every letter but the three
    // known.
    Choice choice = Choice::Name;
    if (letter[0] == 'w')
        choice = Choice::Width;
    else if (letter[0] == 'o')
        choice = Choice::Output;
    else if (letter[0] != 'n')
        fail_usage("invalid option -- '", letter, "'");
    // The rest of the word is the value, so short options can't be bundled, and "-w=80" hands
    // read_width "=80", which it refuses.
    const char* value = argv[*i] + 2;
    if (*value == '\0') {
        if (*i + 1 >= argc) fail_usage("option requires an argument -- '", letter, "'");
        value = argv[++*i];
    }
    apply(options, choice, value);
}

}  // namespace

// Walks the words once, and the readers move `i` past any value they take. The texts in the result
// point into argv, and input or name may still be null: the caller decides whether that is a
// mistake.
Options read_options(int argc, char** argv) {
    Options options = {nullptr, nullptr, nullptr, 76, false, false};
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" is an operand, as is every word after the first "--", so "-- -x" reads a file
        // named "-x".
        bool is_option = !options_ended && word[0] == '-' && word[1] != '\0';
        if (is_option && std::strcmp(word, "--") == 0)
            options_ended = true;
        else if (is_option && word[1] == '-')
            read_long(&options, argc, argv, &i);
        else if (is_option)
            read_short(&options, argc, argv, &i);
        else if (options.input)
            fail_usage("extra operand '", word, "'");
        else
            options.input = word;
    }
    return options;
}
