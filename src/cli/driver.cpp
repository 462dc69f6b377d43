// The command-line driver: checks the arguments, settles the output name,
// creates the output and hands both files to the decoder.
#include "cli/driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cli/confirm.h"
#include "cli/console.h"
#include "cli/help.h"
#include "decode/judgement.h"
#include "decode/line_decoder.h"
#include "decode/line_reader.h"
#include "platform/platform.h"

namespace {

// Room for the name made from a name line's text.
constexpr std::size_t NAME_SIZE = PIECE_SIZE * NAME_BYTES_PER_DOS_BYTE + 1;

// The run's failures, each message spelled once. Each ends the run with
// status 1.
//
// `with_hint`: the name, the only argument, names no file and reads as an
// option (-h, -?, --HELP), so the DOS program's message is followed by where
// the options are told.
[[noreturn]] void fail_to_open_input(Console* console, const char* name, bool with_hint = false) {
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

// How the input's name is written in a command the user may copy: as it
// is where no shell gives any of its characters a meaning, in double
// quotes where only blanks and the like would need them, and otherwise
// (controls, bytes outside ASCII, quotes, standard input) as FILE, to be
// replaced by hand. A name that begins with "-" is given the current
// folder's prefix, in the form the system's users write it.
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

// The output name an encoded file gives in its first line: the line's text
// less the LF that ends it, made a name for this system, and less any
// directories, so that an encoded file can only name a file in the current
// directory. The directories go only once the text is a name, where a "\"
// can no longer be half of a double-byte character.
const char* name_from_name_line(char* line, char* room) {
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    name_from_dos_text(line, room);
    const char* name = room;
    for (const char* c = room; *c != '\0'; ++c)
        if (ends_name_prefix(*c)) name = c + 1;
    return name;
}

// "-" stands for standard input as the first argument and for standard
// output as the second, as it does for most tools; "./-" names a file.
bool is_standard_stream(const char* name) { return std::strcmp(name, "-") == 0; }

// A word that begins with "-" but is not "-": an option, had quelp any but
// --help and --version, or a file name.
bool reads_as_option(const char* word) { return word[0] == '-' && !is_standard_stream(word); }

// Whether writing `file` would write over the input. A terminal keeps
// nothing, so that the input typed there is never written over.
bool overwrites_input(FileHandle file, FileHandle input) {
    return !file_is_terminal(input) && files_are_same(file, input);
}

// Opens the input, by name or as standard input. `sole`: it is the only
// argument.
void open_input(Console* console, InputStream* in, const char* name, bool sole) {
    if (is_standard_stream(name)) {
        FileHandle file = standard_input_as_file();
        if (file == NO_FILE) fail_to_open_input(console, name);
        input_start(in, file);
    } else if (!input_open(in, name)) {
        // A sole -h or --HELP that names no file was most likely meant as
        // an option.
        fail_to_open_input(console, name, sole && reads_as_option(name) && !file_exists(name));
    }
    if (file_is_stand_in(in->file)) fail_to_open_input(console, name);
}

// How much of an existing output is read to judge whether it holds an
// encoded text: a byte order mark, a name line and a first data line, each
// line with its CR LF, take less.
constexpr std::size_t OUTPUT_LOOKED_AT = 512;
static_assert(OUTPUT_LOOKED_AT >= 3 + 2 * (PIECE_SIZE + 1), "the start of an encoded text fits");

// Whether the ordinary file open as the output, under a name the user
// gave, holds an encoded text. Such a file is kept: with two arguments the
// output is a name typed after the input, and an encoded text there is
// rather an input, as in `quelp *.txt` where two encoded texts match, or a
// command whose arguments were swapped. Only its start is read, through a
// reading of its own, so that nothing the run needs moves.
bool holds_encoded_text(FileHandle file, const char* name) {
    unsigned char start[OUTPUT_LOOKED_AT];
    long got = file_is_regular(file) ? file_read_start(file, name, start, sizeof start) : -1;
    return got > 0 && looks_like_encoded_text(start, static_cast<std::size_t>(got));
}

// Takes the output just opened, judging the open file rather than the name
// checked earlier, which may stand for another file by now: nothing is
// emptied until the open file has proved to be neither the input, nor a
// closed standard stream's stand-in, nor, for a name from inside the input,
// anything but an ordinary file, nor, for a name the user gave, a file that
// holds an encoded text. Standard output is written as it stands, never
// judged nor emptied: it is the caller's, as `>` or `>>` left it.
FileHandle take_output(Console* console, const char* name, FileHandle file, FileHandle input, bool named_by_user,
                       bool standard) {
    if (file == NO_FILE) fail_to_open_output(console, name);
    keep_messages_out_of(console, file);
    if (file_is_stand_in(file)) fail_to_open_output(console, name);
    if (overwrites_input(file, input)) fail_as_input(console, name);
    if (standard) return file;
    if (named_by_user && holds_encoded_text(file, name)) fail_as_encoded_text(console, name);
    if ((!named_by_user && !file_is_regular(file)) || !file_empty(file)) fail_to_open_output(console, name);
    return file;
}

// Opens the output under a name the user gave, or, after the question, the
// existing file a name line names.
FileHandle create_output(Console* console, const char* name, FileHandle input, bool named_by_user) {
    bool standard = named_by_user && is_standard_stream(name);
    FileHandle file =
        standard ? standard_output_as_file() : file_open_write(name, named_by_user ? Links::Follow : Links::Refuse);
    return take_output(console, name, file, input, named_by_user, standard);
}

// Creates the output a name line names. An existing file is replaced only
// after a yes to the question. Where the question found none, the file is
// made anew, never over one: a file that another run or program made under
// the name since is an existing file all the same, and is asked about
// before anything happens to it.
FileHandle create_output_from_name_line(Console* console, const char* name, FileHandle input, bool input_is_standard) {
    if (!confirm_overwrite(console, name, input, input_is_standard)) {
        bool taken = false;
        FileHandle made = file_create_new(name, &taken);
        if (made != NO_FILE) return take_output(console, name, made, input, false, false);
        // Something stands under the name: a file is asked about; a
        // directory or a link, which the question passes by, can't be the
        // output.
        if (!taken || !confirm_overwrite(console, name, input, input_is_standard)) fail_to_open_output(console, name);
    }
    return create_output(console, name, input, false);
}

}  // namespace

void run_quelp(int argc, char** argv) {
    process_start();
    Console console;
    console_start(&console);
    if (argc != 2 && argc != 3) fail_usage(&console);
    if (argc == 2) answer_help_or_version(&console, argv[1]);

    const char* input_name = argv[1];
    InputStream in;
    open_input(&console, &in, input_name, argc == 2);
    // Messages written into the input would be read back as data; a terminal
    // keeps nothing, and what it shows is the user's to see. What is typed
    // there after the name line is the data, which a failed run leaves
    // unread.
    if (file_is_terminal(in.file))
        console.typed_on = in.file;
    else
        keep_messages_out_of(&console, in.file);

    // The name line is read in every run; the decoder never sees it.
    char name_line[PIECE_SIZE];
    Judgement judgement;
    read_name_line(&in, name_line, &judgement);
    if (in.failed) fail_to_read_input(&console, input_name);

    // A name the user gave is used as given. A name from inside the input is
    // checked with the user before it replaces a file, and never followed
    // through a symbolic link.
    bool named_by_user = argc == 3;
    char name_room[NAME_SIZE];
    const char* output_name = named_by_user ? argv[2] : name_from_name_line(name_line, name_room);
    bool output_named = !(named_by_user && is_standard_stream(output_name));
    if (output_named && !file_is_terminal(in.file) && file_is_same(in.file, output_name))
        fail_as_input(&console, output_name);
    // Messages written into the output would corrupt it.
    if (output_named) keep_messages_out_of_named(&console, output_name);
    FileHandle output_file =
        named_by_user ? create_output(&console, output_name, in.file, true)
                      : create_output_from_name_line(&console, output_name, in.file, is_standard_stream(input_name));
    say(&console, "Converting ");
    say_name(&console, input_name);
    say(&console, " into ");
    say_name(&console, output_name);
    say(&console, "\n");
    show(&console);

    OutputStream out;
    output_start(&out, output_file);
    decode(&in, &out, &judgement);
    if (!output_flush(&out) || !file_close(output_file)) fail_to_write_output(&console, output_name);
    if (in.failed) fail_to_read_input(&console, input_name);
    if (judgement_found_damage(&judgement)) warn_of_damage(&console, input_name, in.file, &judgement);
    finish(&console, 0);
}
