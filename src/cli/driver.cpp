// The command-line driver: checks the arguments, settles the output name,
// creates the output and hands both files to the decoder.
#include "cli/driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cli/confirm.h"
#include "cli/console.h"
#include "cli/messages.h"
#include "decode/judgement.h"
#include "decode/line_decoder.h"
#include "decode/line_reader.h"
#include "platform/platform.h"

namespace {

// The output name an encoded file gives in its first line: the line's text
// less the LF that ends it, made a name for this system, and less any
// directories, so that an encoded file can only name a file in the current
// directory. The directories go only once the text is a name, where a "\"
// can no longer be half of a double-byte character.
const char* name_from_name_line(char* line, char* room) {
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    name_from_dos_text(line, room);
    return base_name(room);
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
    say_converting(&console, input_name, output_name);

    OutputStream out;
    output_start(&out, output_file);
    decode(&in, &out, &judgement);
    if (!output_flush(&out) || !file_close(output_file)) fail_to_write_output(&console, output_name);
    if (in.failed) fail_to_read_input(&console, input_name);
    if (judgement_found_damage(&judgement)) warn_of_damage(&console, input_name, in.file, &judgement);
    finish(&console, 0);
}
