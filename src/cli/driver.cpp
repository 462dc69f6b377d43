// The command-line driver: checks the arguments, settles the output name,
// creates the output and carries the decoding's reads and writes between
// the files and the decoder.
#include "cli/driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cli/confirm.h"
#include "cli/console.h"
#include "cli/messages.h"
#include "decode/decoding.h"
#include "decode/judgement.h"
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
FileHandle open_input(Console* console, const char* name, bool sole) {
    FileHandle file = NO_FILE;
    if (is_standard_stream(name)) {
        file = standard_input_as_file();
        if (file == NO_FILE) fail_to_open_input(console, name);
    } else {
        file = file_open_read(name);
        // A sole -h or --HELP that names no file was most likely meant as
        // an option.
        if (file == NO_FILE) fail_to_open_input(console, name, sole && reads_as_option(name) && !file_exists(name));
    }
    if (file_is_stand_in(file)) fail_to_open_input(console, name);
    return file;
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

// The run's state from quelp_start to its end, kept from one run to the
// next: a run ends by unwinding past any destructor (the page), or with
// the process.
struct QuelpRun {
    Console console;
    FileHandle input, output;
    const char *input_name, *output_name;
    bool named_by_user;
    char name_room[NAME_SIZE];
    char name_line[PIECE_SIZE];
    char** argv;
};

QuelpRun run;
Decoding decoding;

// Once the name line is read, before any data line is decoded: settles the
// output name, asks about an existing file, creates the output and says
// "Converting". Kept out of the loop's frame, which it would only crowd.
[[gnu::noinline]] void settle_output() {
    Console* console = &run.console;
    if (decoding_failed(&decoding)) fail_to_read_input(console, run.input_name);
    // A name the user gave is used as given. A name from inside the input is
    // checked with the user before it replaces a file, and never followed
    // through a symbolic link.
    std::memcpy(run.name_line, decoding.name_line, sizeof run.name_line);
    const char* output_name = run.named_by_user ? run.argv[2] : name_from_name_line(run.name_line, run.name_room);
    if (!run.named_by_user) console_tell_name_line(output_name);
    bool output_named = !(run.named_by_user && is_standard_stream(output_name));
    if (output_named && !file_is_terminal(run.input) && file_is_same(run.input, output_name))
        fail_as_input(console, output_name);
    // Messages written into the output would corrupt it.
    if (output_named) keep_messages_out_of_named(console, output_name);
    run.output_name = output_name;
    run.output = run.named_by_user ? create_output(console, output_name, run.input, true)
                                   : create_output_from_name_line(console, output_name, run.input,
                                                                  is_standard_stream(run.input_name));
    say_converting(console, run.input_name, output_name);
}

// Once the input has ended and every byte is written: closes the output,
// tells of a failed read and of damage, and ends the run.
[[noreturn, gnu::noinline]] void finish_run() {
    Console* console = &run.console;
    if (!file_close(run.output)) fail_to_write_output(console, run.output_name);
    if (decoding_failed(&decoding)) fail_to_read_input(console, run.input_name);
    if (judgement_found_damage(&decoding.judgement))
        warn_of_damage(console, run.input_name, run.input, &decoding.judgement);
    finish(console, 0);
}

[[noreturn, gnu::noinline]] void fail_to_write() { fail_to_write_output(&run.console, run.output_name); }

// The program's loop: one frame, every call in it inlined down to the
// system's read and write (across files too, where the build optimises at
// link time), the decoding's included (see decoding_next). A system call
// leaves the CPU's guesses of where each return goes to the kernel's own
// calls, so every return to a frame older than the call is guessed wrong;
// made from this frame, a read or a write has one such return, the C
// library's.
[[noreturn, gnu::flatten]] void carry_requests() {
    for (;;) {
        DecodingRequest request = quelp_next();
        if (request.step == DecodingStep::Read)
            quelp_got(file_read(run.input, request.bytes, request.size));
        else
            quelp_wrote(file_write(run.output, request.bytes, request.size));
    }
}

}  // namespace

void quelp_start(int argc, char** argv) {
    process_start();
    Console* console = &run.console;
    console_start(console);
    if (argc != 2 && argc != 3) fail_usage(console);
    if (argc == 2) answer_help_or_version(console, argv[1]);

    run.argv = argv;
    run.input_name = argv[1];
    run.output = NO_FILE;
    run.output_name = nullptr;
    run.named_by_user = argc == 3;
    run.input = open_input(console, run.input_name, argc == 2);
    // Messages written into the input would be read back as data; a terminal
    // keeps nothing, and what it shows is the user's to see. What is typed
    // there after the name line is the data, which a failed run leaves
    // unread.
    if (file_is_terminal(run.input))
        console->typed_on = run.input;
    else
        keep_messages_out_of(console, run.input);
    // The name line is read in every run; the decoder never sees it.
    decoding_start(&decoding);
}

DecodingRequest quelp_next() {
    for (;;) {
        DecodingRequest request = decoding_next(&decoding);
        if (request.step == DecodingStep::Read || request.step == DecodingStep::Write) return request;
        if (request.step == DecodingStep::NameLine)
            settle_output();
        else
            finish_run();
    }
}

void quelp_got(long count) { decoding_got(&decoding, count); }

void quelp_wrote(bool kept) {
    if (!kept) fail_to_write();
}

void run_quelp(int argc, char** argv) {
    quelp_start(argc, argv);
    carry_requests();
}
