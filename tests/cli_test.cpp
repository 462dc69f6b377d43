// The program end to end: arguments, files, the overwrite dialogue, every
// message and exit status, and the files each run leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "rows.h"

namespace {

// An encoded file that names out.bin and stands for the bytes "Hi!".
const std::string ENCODED = "out.bin\r\nB6TQ\r\n";
// The data fits a rule of taking 48, the code of "0", from a character to get six bits, with four
// characters making three bytes. "B6TQ" gives 18, 6, 36 and 33, which join to 0x48, 0x69 and 0x21,
// or "Hi!". The same rule turns "0000" into three zero bytes and a row of "o" into bytes 0xFF in
// cases further down.
const std::string DECODED = "Hi!";

const std::string USAGE = "Usage : quelp input-file [output-file]\n";
const std::string QUESTION = "\nDo you wish to procede (Y/N)? ";
const std::string HELP =
    "Usage : quelp input-file [output-file]\n"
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
    "Any other word is a file name: a file named --help is decoded as " +
    std::string(testing_windows_build() ? ".\\" : "./") +
    "--help.\n"
    "The manual: man quelp (on Windows, README.txt beside quelp.exe).\n";
const std::string TERMINATED = "\nProgram terminated : output file unchanged\n";

std::string warning(const std::string& shown) {
    return "WARNING: Output file " + shown + " already exists and will be overwritten\n";
}
std::string converting(const std::string& from, const std::string& into) {
    return "Converting " + from + " into " + into + "\n";
}
std::string cannot_open(const std::string& shown) { return "Error : Cannot open input file " + shown + "\n"; }
// Two encoded texts, as `quelp *.txt` finds them in a folder.
const std::string LS_TEXT = "ls\r\nB6TQ\r\n";
const std::string PICTURE_TEXT = "picture.bmp\r\n@@Y2\r\n";
std::string is_encoded_text(const std::string& shown) {
    return "Error : Output file " + shown + " is an encoded text, not replaced\n";
}
const std::string TRY_HELP = "Try 'quelp --help'.\n";
std::string unable_to_open(const std::string& shown) { return "Error : Unable to open output file " + shown + "\n"; }

// A run that names out.bin, whose data lines hold the answer "Y" well past
// the first input block, where a key read from the input itself would find it.
std::string with_answers_inside() {
    std::string encoded = "out.bin\r\n";
    // "YYYY" is a valid group of four data characters as well as four possible answers, so the
    // input is well formed and nothing but the source of the key decides how the run ends.
    for (int line = 0; line < 100; ++line) encoded += "YYYY\r\n";
    return encoded;
}
const std::string ANSWERS_INSIDE = with_answers_inside();

// An encoded file for 3000 bytes 0xFF, named fs.bin.
const std::string FF_3000_TEXT = ff_3000_text("fs.bin");

// A line of zero runs as long as a line can be, each of the largest count a
// character carries: "~" and 0xFF, 207 zero bytes.
const std::string LONGEST_RUNS = [] {
    std::string line;
    // The count is the character's code less 48, so 0xFF stands for 255 - 48 = 207. The 49 pairs
    // make 98 characters.
    for (int run = 0; run < 49; ++run) line += "~\xff";
    // With the LF the line is 99 bytes long, the factor output_past_4_gib uses for the size of its
    // input. The first copy serves as the name line; its 98 characters are within the 99 a name
    // can take, so nothing of it is left over to decode. That is why the case repeats the line
    // once more than it counts in the output.
    return line + "\n";
}();
// This is 10143. 2^32 / 10143 is 423441 with a remainder, so one more line, 423442 in all, gives
// 4294972206 zero bytes, which is 4910 past 4 GiB. The type is long long because these products
// don't fit in 32 bits.
constexpr long long ZEROS_PER_LINE = 49 * 207;
// Files past 4 GiB, the most a 32-bit count or offset holds, with room to
// spare that is no multiple of a block: one big enough to come out of them,
// and one to go in.
constexpr long long LINES_PAST_4_GIB = (1LL << 32) / ZEROS_PER_LINE + 1;
// 1537 is 3 * 512 + 1, so a single byte is left over after the last whole block of 512. A size cut
// to 32 bits would come out as 1537 and not as 4294968833.
constexpr long long PAST_4_GIB = (1LL << 32) + 1537;
// A run that reads or writes a file of that size takes a few seconds,
// longer under emulation.
constexpr int LARGE_FILE_PATIENCE = 600;

// An encoded file that names out.bin and stands for "A", LF, "B": bytes a
// text-mode stream would change.
const std::string ENCODED_LF = "out.bin\r\n@@Y2\r\n";
const std::string DECODED_LF = "A\nB";

// A data line "B6TQ~5B6TQ" re-wrapped at five characters, cutting the zero
// run in two, and what it decodes to all the same.
const std::string REWRAPPED = "out.bin\r\nB6TQ~\r\n5B6TQ\r\n";
const std::string REWRAPPED_DECODED = "\x48\x69\x21\x15\x21\xa4\x82\x94\xd0";

std::string damaged(const std::string& shown, const std::string& what) {
    return "WARNING: Input file " + shown + " is not a well-formed encoded text: " + what + "\n";
}
std::string repair_with(const std::string& word) {
    return "To repair it: quelp-encode --repair -o repaired.txt " + word + "\n";
}

const std::string WRITE_ERROR = "Error : Unable to write standard output\n";
const char* const AS_ROOT = "only root writes a file whose owner has no write bit";

// An encoded file that names meanwhile.bin, and that file as another
// process makes it after quelp has looked for it: under Wine the one name
// the Wine server makes appear (QUELP_WINE_APPEARING_NAME).
const std::string NAMES_MEANWHILE = "meanwhile.bin\r\nB6TQ\r\n";
const Folder MADE_MEANWHILE = {{QUELP_WINE_APPEARING_NAME, QUELP_WINE_APPEARING_BYTES}};

// Longer than the 99 characters a name line can give, and passed as an argument, where that limit
// doesn't apply: the file must get all 150.
const std::string LONG_NAME(150, 'q');
// Exactly the most a name line can give. In name_line_of_99_and_more, "B6TQ" follows on the same
// line: the name stops after the 99th character and the rest of the line is decoded as data. With
// the "B6TQ" of the next line that makes "Hi!" twice.
const std::string NAME_99(99, 'n');

const Row cli_rows[] = {
    // Arguments.
    {.name = "no_arguments",
     .run = {.files = {{"in.txt", ENCODED}}},
     .err = USAGE,
     .status = 1,
     .left = {{"in.txt", ENCODED}}},
    {.name = "three_arguments",
     .run = {.args = {"in.txt", "a.bin", "b.bin"}, .files = {{"in.txt", ENCODED}}},
     .err = USAGE,
     .status = 1,
     .left = {{"in.txt", ENCODED}}},

    // Help and version, asked for alone; with a second argument, or in
    // any other spelling, the word is a file name.
    {.name = "help",
     .run = {.args = {"--help"}, .files = {{"in.txt", ENCODED}}},
     .out = HELP,
     .left = {{"in.txt", ENCODED}}},
    {.name = "version",
     .run = {.args = {"--version"}, .files = {{"in.txt", ENCODED}}},
     .out = "quelp " QUELP_VERSION "\n",
     .left = {{"in.txt", ENCODED}}},
    {.name = "help_is_a_file_name_beside_another",
     .run = {.args = {"--help", "out.bin"}},
     .err = cannot_open("--HELP"),
     .status = 1},
    {.name = "help_with_more_letters_is_a_file_name",
     .run = {.args = {"--helpx"}, .files = {{"--helpx", ENCODED}}},
     .out = converting("--HELPX", "OUT.BIN"),
     .left = {{"--helpx", ENCODED}, {"out.bin", DECODED}}},
    // A sole word that begins with "-", and names no file, was most likely
    // meant as an option: the message tells where the options are.
    {.name = "help_in_capitals_is_a_file_name",
     .run = {.args = {"--HELP"}},
     .err = cannot_open("--HELP") + TRY_HELP,
     .status = 1},
    {.name = "dash_h_alone_names_no_file", .run = {.args = {"-h"}}, .err = cannot_open("-H") + TRY_HELP, .status = 1},
    {.name = "dash_question_mark_alone_names_no_file",
     .run = {.args = {"-?"}},
     .err = cannot_open("-?") + TRY_HELP,
     .status = 1},
    {.name = "dash_capital_v_alone_names_no_file",
     .run = {.args = {"-V"}},
     .err = cannot_open("-V") + TRY_HELP,
     .status = 1},
    {.name = "dash_h_alone_hint_in_a_shared_pipe",
     .run = {.args = {"-h"}, .out = Stream::Pipe, .err = Stream::Shared},
     .out = cannot_open("-H") + TRY_HELP,
     .status = 1},
    {.name = "dash_h_alone_hint_in_a_shared_log",
     .run = {.args = {"-h"}, .err = Stream::Shared},
     .out = cannot_open("-H") + TRY_HELP,
     .status = 1},
    {.name = "dash_h_beside_another_is_a_file_name",
     .run = {.args = {"-h", "out.bin"}},
     .err = cannot_open("-H"),
     .status = 1},
    {.name = "file_named_dash_h_opens",
     .run = {.args = {"-h"}, .files = {{"-h", ENCODED}}},
     .out = converting("-H", "OUT.BIN"),
     .left = {{"-h", ENCODED}, {"out.bin", DECODED}}},
    {.name = "unreadable_file_named_dash_h_is_no_option",
     .run = {.args = {"-h"}, .files = {{"-h", "<wo>" + ENCODED}}, .unprivileged = true},
     .err = cannot_open("-H"),
     .status = 1,
     .left = {{"-h", ENCODED}},
     .posix_only = "Wine reads a file without read permission for root, who runs it here"},
    {.name = "directory_named_dash_d_names_no_file",
     .run = {.args = {"-d"}, .files = {{"-d", "<dir>"}}},
     .err = cannot_open("-D") + TRY_HELP,
     .status = 1,
     .left = {{"-d", "<dir>"}}},
    {.name = "file_named_help_decodes_as_dot_slash",
     .run = {.args = {"./--help"}, .files = {{"--help", ENCODED}}},
     .out = converting("./--HELP", "OUT.BIN"),
     .left = {{"--help", ENCODED}, {"out.bin", DECODED}}},
    {.name = "file_named_help_decodes_as_dot_backslash",
     .run = {.args = {".\\--help"}, .files = {{"--help", ENCODED}}},
     .out = converting(".\\--HELP", "OUT.BIN"),
     .left = {{"--help", ENCODED}, {"out.bin", DECODED}},
     .windows_only = "only Windows ends a folder's part at a backslash"},
    {.name = "file_named_version_decodes_as_dot_slash",
     .run = {.args = {"./--version", "x.bin"}, .files = {{"--version", ENCODED}}},
     .out = converting("./--VERSION", "X.BIN"),
     .left = {{"--version", ENCODED}, {"x.bin", DECODED}}},
    {.name = "help_with_the_windows_word",
     .run = {.args = {"/?"}},
     .out = HELP,
     .windows_only = "/? asks for the help on Windows alone"},
    // Help that can't be written is a failure.
    {.name = "help_into_a_full_disk",
     .run = {.args = {"--help"}, .out_to = "/dev/full"},
     .err = WRITE_ERROR,
     .status = 1},
    {.name = "version_into_a_full_disk",
     .run = {.args = {"--version"}, .out_to = "/dev/full"},
     .err = WRITE_ERROR,
     .status = 1},
    {.name = "help_with_standard_output_closed",
     .run = {.args = {"--help"}, .out = Stream::Closed},
     .err = WRITE_ERROR,
     .status = 1,
     .posix_only = "Wine itself fails to start with standard output closed"},
    {.name = "version_with_standard_output_closed",
     .run = {.args = {"--version"}, .out = Stream::Closed},
     .err = WRITE_ERROR,
     .status = 1,
     .posix_only = "Wine itself fails to start with standard output closed"},
    {.name = "windows_help_word_is_a_file_name",
     .run = {.args = {"/?"}},
     .err = cannot_open("/?"),
     .status = 1,
     .posix_only = "/? asks for the help on Windows"},

    // The input.
    {.name = "input_missing",
     .run = {.args = {"missing.txt", "out.bin"}},
     .err = cannot_open("MISSING.TXT"),
     .status = 1},
    {.name = "input_is_directory",
     .run = {.args = {"dir.txt"}, .files = {{"dir.txt", "<dir>"}}},
     .err = cannot_open("DIR.TXT"),
     .status = 1,
     .left = {{"dir.txt", "<dir>"}}},
    // A directory as standard input can't be opened, as one named can't.
    {.name = "dash_input_is_a_directory",
     .run = {.args = {"-", "out.bin"}, .files = {{"dir", "<dir>"}}, .in_from = "dir"},
     .err = cannot_open("-"),
     .status = 1,
     .left = {{"dir", "<dir>"}}},
    {.name = "dash_input_alone_is_a_directory",
     .run = {.args = {"-"}, .files = {{"dir", "<dir>"}}, .in_from = "dir"},
     .err = cannot_open("-"),
     .status = 1,
     .left = {{"dir", "<dir>"}}},
    {.name = "dev_stdin_is_a_directory",
     .run = {.args = {"/dev/stdin", "out.bin"}, .files = {{"dir", "<dir>"}}, .in_from = "dir"},
     .err = cannot_open("/DEV/STDIN"),
     .status = 1,
     .left = {{"dir", "<dir>"}},
     .posix_only = "Windows has no /dev/stdin"},
    {.name = "input_unreadable",
     .run = {.args = {"/proc/self/mem", "out.bin"}},
     .err = "Error : Cannot read input file /PROC/SELF/MEM\n",
     .status = 1},

    // Files past 4 GiB: a sparse file of zero bytes, which decode to
    // nothing, and one of zero runs that decode to more than 4 GiB,
    // counted as they pass through a pipe. The name line is one of them.
    {.name = "input_past_4_gib",
     .run = {.args = {"zeros.txt", "out.bin"},
             .files = {{"zeros.txt", "<zeros:" + std::to_string(PAST_4_GIB) + ">"}},
             .patience = LARGE_FILE_PATIENCE},
     .out = converting("ZEROS.TXT", "OUT.BIN"),
     .err = "WARNING: Input file ZEROS.TXT is not a well-formed encoded text: its only line is longer than 98 "
            "characters, as joined lines are; its only line holds zero bytes\n",
     .left = {{"zeros.txt", "<size:" + std::to_string(PAST_4_GIB) + ">"}, {"out.bin", ""}}},
    {.name = "output_past_4_gib",
     .run = {.args = {"runs.txt", "/dev/stdout"},
             .files = {{"runs.txt", "<repeat:" + std::to_string(LINES_PAST_4_GIB + 1) + ">" + LONGEST_RUNS}},
             .out = Stream::CountedPipe,
             .patience = LARGE_FILE_PATIENCE},
     .out = "<zeros:" + std::to_string(LINES_PAST_4_GIB * ZEROS_PER_LINE) + ">",
     .err = converting("RUNS.TXT", "/DEV/STDOUT"),
     .left = {{"runs.txt", "<size:" + std::to_string((LINES_PAST_4_GIB + 1) * 99) + ">"}},
     .posix_only = "Windows has no /dev/stdout"},

    // Where the output name comes from.
    {.name = "name_from_name_line",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "second_argument_replaces_without_asking",
     .run = {.args = {"in.txt", "copy.bin"}, .files = {{"in.txt", ENCODED}, {"copy.bin", "old"}}},
     .out = converting("IN.TXT", "COPY.BIN"),
     .left = {{"in.txt", ENCODED}, {"copy.bin", DECODED}}},
    {.name = "name_line_skipped_with_two_arguments",
     .run = {.args = {"in.txt", "copy.bin"}, .files = {{"in.txt", "B6TQ\nB6TQB6TQ\n"}}},
     .out = converting("IN.TXT", "COPY.BIN"),
     .left = {{"in.txt", "B6TQ\nB6TQB6TQ\n"}, {"copy.bin", DECODED + DECODED}}},
    {.name = "name_line_with_lf_alone",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "out.bin\nB6TQ\n"}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", "out.bin\nB6TQ\n"}, {"out.bin", DECODED}}},
    {.name = "name_line_of_99_and_more",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", NAME_99 + "B6TQ\nB6TQ\n"}}},
     .out = converting("IN.TXT", std::string(99, 'N')),
     .left = {{"in.txt", NAME_99 + "B6TQ\nB6TQ\n"}, {NAME_99, DECODED + DECODED}}},
    {.name = "name_line_without_lf_keeps_every_character",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "out.bin"}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", "out.bin"}, {"out.bin", ""}}},
    {.name = "second_argument_of_any_length",
     .run = {.args = {"in.txt", LONG_NAME}, .files = {{"in.txt", ENCODED}}},
     .out = converting("IN.TXT", std::string(150, 'Q')),
     .left = {{"in.txt", ENCODED}, {LONG_NAME, DECODED}}},
    {.name = "display_form",
     .run = {.args = {"mix\xc3\xa4-1_z.txt"}, .files = {{"mix\xc3\xa4-1_z.txt", "Out\xe9.Bin\nB6TQ\n"}}},
     .out = converting("MIX\xc3\xa4-1_Z.TXT", "OUT?.BIN"),
     .left = {{"mix\xc3\xa4-1_z.txt", "Out\xe9.Bin\nB6TQ\n"}, {"Out\xe9.Bin", DECODED}},
     .posix_only = "names are code-page text on Windows, not bytes"},

    // Empty inputs.
    {.name = "empty_input_two_arguments",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ""}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ""}, {"out.bin", ""}}},
    {.name = "empty_input_one_argument",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ""}}},
     .err = unable_to_open(""),
     .status = 1,
     .left = {{"in.txt", ""}}},
    {.name = "name_line_only_lf",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "\r\nB6TQ\n"}}},
     .err = unable_to_open(""),
     .status = 1,
     .left = {{"in.txt", "\r\nB6TQ\n"}}},

    // The overwrite dialogue.
    {.name = "yes_lower",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "yes_upper",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "Y"},
     .out = warning("OUT.BIN") + QUESTION + "Y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "no_lower",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "n"},
     .out = warning("OUT.BIN") + QUESTION + "n" + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "no_upper",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "N"},
     .out = warning("OUT.BIN") + QUESTION + "N" + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "other_keys_repeat_the_question",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "x\r 1\x1b[Ay"},
     .out = warning("OUT.BIN") + QUESTION + "x" + QUESTION + "\r" + QUESTION + " " + QUESTION + "1" + QUESTION +
            "\x1b" + QUESTION + "[" + QUESTION + "A" + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "input_ends_before_an_answer",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "input_ends_after_other_keys",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .input = "ab"},
     .out = warning("OUT.BIN") + QUESTION + "a" + QUESTION + "b" + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    // A file that another process makes under the name after quelp has
    // looked for one, and before it creates its own, was there all the
    // same: it is asked about, and left alone where no answer comes.
    {.name = "file_made_after_the_look_is_asked_about",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", NAMES_MEANWHILE}}, .appears_at_create = MADE_MEANWHILE},
     .out = warning("MEANWHILE.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", NAMES_MEANWHILE}, {"meanwhile.bin", "precious"}}},
    {.name = "file_made_after_the_look_replaced_after_yes",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", NAMES_MEANWHILE}},
             .input = "y",
             .appears_at_create = MADE_MEANWHILE},
     .out = warning("MEANWHILE.BIN") + QUESTION + "y\n" + converting("IN.TXT", "MEANWHILE.BIN"),
     .left = {{"in.txt", NAMES_MEANWHILE}, {"meanwhile.bin", DECODED}}},
    {.name = "file_made_after_the_look_with_messages_in_a_shared_log",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", NAMES_MEANWHILE}},
             .err = Stream::Shared,
             .appears_at_create = MADE_MEANWHILE},
     .out = warning("MEANWHILE.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", NAMES_MEANWHILE}, {"meanwhile.bin", "precious"}}},
    {.name = "file_made_after_the_look_with_dash_input_and_no_terminal",
     .run = {.args = {"-"},
             .files = {{"in.txt", NAMES_MEANWHILE}},
             .in_from = "in.txt",
             .appears_at_create = MADE_MEANWHILE},
     .out = warning("MEANWHILE.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", NAMES_MEANWHILE}, {"meanwhile.bin", "precious"}}},
    // A link made there meanwhile is passed by, as one there from the start.
    {.name = "link_made_after_the_look_is_never_followed",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"real.bin", "precious"}},
             .appears_at_create = {{"out.bin", "<link:real.bin>"}}},
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "precious"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "fifo_of_output_name_is_asked_about",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}}, .input = "n"},
     .out = warning("OUT.BIN") + QUESTION + "n" + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}},
     .posix_only = "Windows has no FIFOs"},

    // "-" is standard input as the input and standard output as the
    // output; "./-", and a "-" from the name line, name a file.
    {.name = "dash_is_standard_input",
     .run = {.args = {"-", "out.bin"}, .files = {{"in.txt", ENCODED_LF}}, .in_from = "in.txt"},
     .out = converting("-", "OUT.BIN"),
     .left = {{"in.txt", ENCODED_LF}, {"out.bin", DECODED_LF}}},
    {.name = "dash_is_standard_input_through_a_pipe",
     .run = {.args = {"-", "out.bin"}, .input = ENCODED_LF, .in = Stream::Pipe},
     .out = converting("-", "OUT.BIN"),
     .left = {{"out.bin", DECODED_LF}}},
    {.name = "dash_is_standard_output",
     .run = {.args = {"in.txt", "-"}, .files = {{"in.txt", ENCODED_LF}}},
     .out = DECODED_LF,
     .err = converting("IN.TXT", "-"),
     .left = {{"in.txt", ENCODED_LF}},
     .out_is_bytes = true},
    {.name = "dash_is_standard_output_through_a_pipe",
     .run = {.args = {"in.txt", "-"}, .files = {{"in.txt", ENCODED_LF}}, .out = Stream::Pipe},
     .out = DECODED_LF,
     .err = converting("IN.TXT", "-"),
     .left = {{"in.txt", ENCODED_LF}},
     .out_is_bytes = true},
    {.name = "dash_output_appended_to",
     .run = {.args = {"in.txt", "-"},
             .files = {{"in.txt", ENCODED_LF}, {"log", "before:"}},
             .out_to = "log",
             .out_appends = true},
     .err = converting("IN.TXT", "-"),
     .left = {{"in.txt", ENCODED_LF}, {"log", "before:" + DECODED_LF}}},
    {.name = "dash_for_input_and_output",
     .run = {.args = {"-", "-"}, .files = {{"in.txt", ENCODED_LF}}, .out = Stream::Pipe, .in_from = "in.txt"},
     .out = DECODED_LF,
     .err = converting("-", "-"),
     .left = {{"in.txt", ENCODED_LF}},
     .out_is_bytes = true},
    {.name = "dash_output_is_the_input",
     .run = {.args = {"in.txt", "-"}, .files = {{"in.txt", ENCODED}}, .out_to = "in.txt", .out_appends = true},
     .err = "Error : Output file - is the input file\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}}},
    {.name = "dash_output_while_standard_output_closed",
     .run = {.args = {"in.txt", "-"}, .files = {{"in.txt", ENCODED}}, .out = Stream::Closed},
     .err = unable_to_open("-"),
     .status = 1,
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Wine itself fails to start with standard output closed"},
    {.name = "dash_input_while_standard_input_closed",
     .run = {.args = {"-", "keep.bin"}, .files = {{"keep.bin", "KEEP\n"}}, .in = Stream::Closed},
     .err = cannot_open("-"),
     .status = 1,
     .left = {{"keep.bin", "KEEP\n"}},
     .posix_only = "Wine gives a closed standard input a handle that fails to read, not none"},
    {.name = "dash_input_names_the_output",
     .run = {.args = {"-"}, .files = {{"in.txt", ENCODED}}, .in_from = "in.txt"},
     .out = converting("-", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    // With no terminal to ask, an existing file is never replaced.
    {.name = "dash_input_without_a_terminal_to_ask",
     .run = {.args = {"-"}, .files = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}}, .in_from = "in.txt"},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}}},
    {.name = "dash_input_through_a_pipe_without_a_terminal_to_ask",
     .run = {.args = {"-"}, .files = {{"out.bin", "old"}}, .input = ANSWERS_INSIDE, .in = Stream::Pipe},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"out.bin", "old"}}},
    {.name = "dot_slash_dash_is_a_file",
     .run = {.args = {"./-", "./-.bin"}, .files = {{"-", ENCODED}}},
     .out = converting("./-", "./-.BIN"),
     .left = {{"-", ENCODED}, {"-.bin", DECODED}}},
    {.name = "dot_slash_dash_output_is_a_file",
     .run = {.args = {"in.txt", "./-"}, .files = {{"in.txt", ENCODED}}},
     .out = converting("IN.TXT", "./-"),
     .left = {{"in.txt", ENCODED}, {"-", DECODED}}},
    {.name = "dash_from_the_name_line_is_a_file",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "-\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "-"),
     .left = {{"in.txt", "-\r\nB6TQ\r\n"}, {"-", DECODED}}},

    // With two arguments, an existing file that holds an encoded text is
    // kept: `quelp *.txt` in a folder of two of them names the second as
    // the output, and so do swapped arguments. The shell expands the glob:
    // the rows give what it expands to, for every count.
    {.name = "glob_of_two_encoded_texts",
     .run = {.args = {"ls.txt", "picture.txt"}, .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
     .err = is_encoded_text("PICTURE.TXT"),
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "glob_of_one_encoded_text",
     .run = {.args = {"ls.txt"}, .files = {{"ls.txt", LS_TEXT}}},
     .out = converting("LS.TXT", "LS"),
     .left = {{"ls.txt", LS_TEXT}, {"ls", DECODED}}},
    {.name = "glob_of_three_encoded_texts",
     .run = {.args = {"a.txt", "ls.txt", "picture.txt"},
             .files = {{"a.txt", ENCODED}, {"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
     .err = USAGE,
     .status = 1,
     .left = {{"a.txt", ENCODED}, {"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "glob_that_matches_nothing", .run = {.args = {"*.txt"}}, .err = cannot_open("*.TXT"), .status = 1},
    {.name = "glob_of_a_binary_and_an_encoded_text",
     .run = {.args = {"ls", "ls.txt"}, .files = {{"ls", DECODED}, {"ls.txt", LS_TEXT}}},
     .err = is_encoded_text("LS.TXT"),
     .status = 1,
     .left = {{"ls", DECODED}, {"ls.txt", LS_TEXT}}},
    {.name = "encoded_text_with_lf_and_a_byte_order_mark_is_kept",
     .run = {.args = {"in.txt", "out.txt"}, .files = {{"in.txt", ENCODED}, {"out.txt", "\xEF\xBB\xBFls\nB6TQ"}}},
     .err = is_encoded_text("OUT.TXT"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.txt", "\xEF\xBB\xBFls\nB6TQ"}}},
    // Only a name line and a first data line of whole tokens of "0" to
    // "o" make an encoded text; anything else is replaced as before.
    {.name = "name_line_alone_is_replaced",
     .run = {.args = {"in.txt", "out.txt"}, .files = {{"in.txt", ENCODED}, {"out.txt", "ls\n"}}},
     .out = converting("IN.TXT", "OUT.TXT"),
     .left = {{"in.txt", ENCODED}, {"out.txt", DECODED}}},
    {.name = "text_of_strange_characters_is_replaced",
     .run = {.args = {"in.txt", "out.txt"}, .files = {{"in.txt", ENCODED}, {"out.txt", "ls\nB6TQzzzz\n"}}},
     .out = converting("IN.TXT", "OUT.TXT"),
     .left = {{"in.txt", ENCODED}, {"out.txt", DECODED}}},
    {.name = "prose_is_replaced",
     .run = {.args = {"in.txt", "out.txt"}, .files = {{"in.txt", ENCODED}, {"out.txt", "Dear Bob,\nhere it is.\n"}}},
     .out = converting("IN.TXT", "OUT.TXT"),
     .left = {{"in.txt", ENCODED}, {"out.txt", DECODED}}},
    // The file is judged, whatever name stands for it.
    {.name = "link_to_an_encoded_text_is_kept",
     .run = {.args = {"in.txt", "alias.txt"},
             .files = {{"in.txt", ENCODED}, {"alias.txt", "<link:ls.txt>"}, {"ls.txt", LS_TEXT}}},
     .err = is_encoded_text("ALIAS.TXT"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"alias.txt", "<link:ls.txt>"}, {"ls.txt", LS_TEXT}}},
    {.name = "dev_stdout_onto_an_encoded_text_is_kept",
     .run = {.args = {"in.txt", "/dev/stdout"},
             .files = {{"in.txt", ENCODED}, {"ls.txt", LS_TEXT}},
             .out_to = "ls.txt",
             .out_appends = true},
     .err = is_encoded_text("/DEV/STDOUT"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"ls.txt", LS_TEXT}},
     .posix_only = "Windows has no /dev/stdout"},
    // Standard output ("-") is written as it stands, never judged.
    {.name = "dash_output_appends_to_an_encoded_text",
     .run = {.args = {"in.txt", "-"},
             .files = {{"in.txt", ENCODED}, {"ls.txt", LS_TEXT}},
             .out_to = "ls.txt",
             .out_appends = true},
     .err = converting("IN.TXT", "-"),
     .left = {{"in.txt", ENCODED}, {"ls.txt", LS_TEXT + DECODED}}},
    // With one argument, the question decides.
    {.name = "encoded_text_from_the_name_line_replaced_after_yes",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", LS_TEXT}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    // A file that can't be read can't be judged, and is replaced as before.
    {.name = "write_only_encoded_text_is_replaced",
     .run = {.args = {"in.txt", "ls.txt"},
             .files = {{"in.txt", ENCODED}, {"ls.txt", "<wo>" + LS_TEXT}},
             .unprivileged = true},
     .out = converting("IN.TXT", "LS.TXT"),
     .left = {{"in.txt", ENCODED}, {"ls.txt", DECODED}},
     .posix_only = "Wine reads a file without read permission for root, who runs it here"},
    // The error in every place standard error may be: with standard output
    // in a log or a pipe, and in the very file it keeps, where it is
    // dropped.
    {.name = "encoded_text_kept_with_errors_in_a_shared_log",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .err = Stream::Shared},
     .out = is_encoded_text("PICTURE.TXT"),
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "encoded_text_kept_with_errors_in_a_shared_pipe",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .out = Stream::Pipe,
             .err = Stream::Shared},
     .out = is_encoded_text("PICTURE.TXT"),
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "encoded_text_kept_with_errors_into_a_log",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .err_to = "log"},
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}, {"log", as_written(is_encoded_text("PICTURE.TXT"))}}},
    {.name = "encoded_text_kept_with_errors_appended_to_it",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .err_to = "picture.txt",
             .err_appends = true},
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "encoded_text_kept_with_errors_written_into_it_in_place",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .err_to = "picture.txt",
             .err_in_place = true},
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},
    {.name = "encoded_text_kept_with_both_streams_appended_to_it",
     .run = {.args = {"ls.txt", "picture.txt"},
             .files = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}},
             .err = Stream::Shared,
             .out_to = "picture.txt",
             .out_appends = true},
     .status = 1,
     .left = {{"ls.txt", LS_TEXT}, {"picture.txt", PICTURE_TEXT}}},

    // Outputs that can't be created.
    {.name = "read_only_output_after_yes",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "<ro>old"}},
             .input = "y",
             .unprivileged = true},
     .out = warning("OUT.BIN") + QUESTION + "y\n",
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "read_only_output_after_yes_as_root",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<ro>old"}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n",
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    // Only a file with no write bit at all is read-only: one that its group
    // or others may write is replaced, as root replaces it.
    {.name = "output_writable_by_group_and_others_replaced_as_root",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<mode:464>old"}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}},
     .posix_only = "Windows has no write bits for a file's group and others",
     .root_only = AS_ROOT},
    {.name = "output_writable_by_group_and_others_replaced_as_root_after_yes",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<mode:464>old"}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}},
     .posix_only = "Windows has no write bits for a file's group and others",
     .root_only = AS_ROOT},
    {.name = "read_only_second_argument",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<ro>old"}}},
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "directory_of_output_name",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<dir>"}}},
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<dir>"}}},
    {.name = "output_in_missing_directory",
     .run = {.args = {"in.txt", "nodir/x.bin"}, .files = {{"in.txt", ENCODED}}},
     .err = unable_to_open("NODIR/X.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}}},

    // The input and the output are one file.
    {.name = "same_file_by_name",
     .run = {.args = {"in.txt", "in.txt"}, .files = {{"in.txt", ENCODED}}},
     .err = "Error : Output file IN.TXT is the input file\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}}},
    {.name = "same_file_by_link",
     .run = {.args = {"in.txt", "alias.txt"}, .files = {{"in.txt", ENCODED}, {"alias.txt", "<link:in.txt>"}}},
     .err = "Error : Output file ALIAS.TXT is the input file\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"alias.txt", "<link:in.txt>"}}},
    {.name = "same_file_past_4_gib",
     .run = {.args = {"big.txt", "big.txt"}, .files = {{"big.txt", "<zeros:" + std::to_string(PAST_4_GIB) + ">"}}},
     .err = "Error : Output file BIG.TXT is the input file\n",
     .status = 1,
     .left = {{"big.txt", "<size:" + std::to_string(PAST_4_GIB) + ">"}}},
    {.name = "same_file_from_name_line",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "in.txt\nB6TQ\n"}}},
     .err = "Error : Output file IN.TXT is the input file\n",
     .status = 1,
     .left = {{"in.txt", "in.txt\nB6TQ\n"}}},

    // A name from inside the input stays in the current folder and never

    // follows a link.
    {.name = "name_line_parent_folder",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "../x.bin\nB6TQ\n"}}},
     .out = converting("IN.TXT", "X.BIN"),
     .left = {{"in.txt", "../x.bin\nB6TQ\n"}, {"x.bin", DECODED}}},
    {.name = "name_line_absolute",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "/tmp/quelp-x.bin\nB6TQ\n"}}},
     .out = converting("IN.TXT", "QUELP-X.BIN"),
     .left = {{"in.txt", "/tmp/quelp-x.bin\nB6TQ\n"}, {"quelp-x.bin", DECODED}}},
    {.name = "name_line_dos_path",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "..\\dir\\x.bin\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "X.BIN"),
     .left = {{"in.txt", "..\\dir\\x.bin\r\nB6TQ\r\n"}, {"x.bin", DECODED}}},
    {.name = "name_line_link_to_file",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}}},
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "name_line_dangling_link",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<link:new.bin>"}}},
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<link:new.bin>"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "second_argument_link_is_followed",
     .run = {.args = {"in.txt", "out.bin"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", DECODED}}},

    // The Windows build also drops a drive prefix, and takes no device for a
    // file.
    {.name = "name_line_drive_prefix",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "C:x.bin\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "X.BIN"),
     .left = {{"in.txt", "C:x.bin\r\nB6TQ\r\n"}, {"x.bin", DECODED}},
     .windows_only = "only Windows has drive prefixes"},
    {.name = "name_line_device",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "nul\r\nB6TQ\r\n"}}},
     .err = unable_to_open("NUL"),
     .status = 1,
     .left = {{"in.txt", "nul\r\nB6TQ\r\n"}},
     .windows_only = "only Windows takes a name such as NUL for a device"},

    // Windows takes any name from the command line, even one outside every
    // code page, and shows it in the console's code page (437 under Wine):
    // 日本 has no form there, ñ is 0xA4. A name line is read in the OEM
    // code page DOS wrote it in, where 0x82 is é.
    {.name = "names_outside_the_code_page",
     .run = {.args = {"\xe6\x97\xa5\xe6\x9c\xac.txt", "a\xc3\xb1o.bin"},
             .files = {{"\xe6\x97\xa5\xe6\x9c\xac.txt", ENCODED}}},
     .out = converting("??.TXT", "A\xa4O.BIN"),
     .left = {{"\xe6\x97\xa5\xe6\x9c\xac.txt", ENCODED}, {"a\xc3\xb1o.bin", DECODED}},
     .windows_only = "only Windows shows names in the console's code page"},
    {.name = "name_line_in_the_oem_code_page",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "caf\x82.bin\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "CAF\x82.BIN"),
     .left = {{"in.txt", "caf\x82.bin\r\nB6TQ\r\n"}, {"caf\xc3\xa9.bin", DECODED}},
     .windows_only = "only Windows reads a name line in the OEM code page"},

    // A failed write is reported.
    {.name = "output_full",
     .run = {.args = {"in.txt", "/dev/full"}, .files = {{"in.txt", ENCODED}}},
     .out = converting("IN.TXT", "/DEV/FULL"),
     .err = "Error : Unable to write output file /DEV/FULL\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}}},
    {.name = "output_past_the_file_size_limit",
     .run = {.args = {"in.txt", "fs.bin"}, .files = {{"in.txt", FF_3000_TEXT}}, .file_size_limit = 1024},
     .out = converting("IN.TXT", "FS.BIN"),
     .err = "Error : Unable to write output file FS.BIN\n",
     .status = 1,
     .left = {{"in.txt", FF_3000_TEXT}, {"fs.bin", std::string(1024, '\xff')}},
     .posix_only = "Windows has no file-size limit"},
    // The standard streams. A closed one is never taken by a file quelp
    // opens, and the answer never comes from the input itself.
    {.name = "standard_input_closed_is_no_answer",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}}, .in = Stream::Closed},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}}},
    {.name = "standard_input_and_output_closed",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}},
             .in = Stream::Closed,
             .out = Stream::Closed},
     .status = 1,
     .left = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}},
     .posix_only = "Wine itself fails to start with standard output closed"},
    {.name = "all_standard_streams_closed",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}},
             .in = Stream::Closed,
             .out = Stream::Closed,
             .err = Stream::Closed},
     .status = 1,
     .left = {{"in.txt", ANSWERS_INSIDE}, {"out.bin", "old"}},
     .posix_only = "Wine itself fails to start with standard output closed"},
    {.name = "standard_input_is_the_input_through_a_pipe",
     .run = {.args = {"/dev/stdin"}, .files = {{"out.bin", "old"}}, .input = ANSWERS_INSIDE, .in = Stream::Pipe},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"out.bin", "old"}},
     .posix_only = "Windows has no /dev/stdin"},
    {.name = "standard_input_is_the_input_file",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "old"}}, .in_from = "in.txt"},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "standard_output_is_the_output_from_the_name_line",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}}, .input = "y", .out_to = "out.bin"},
     .err = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "dev_stdout_into_a_file",
     .run = {.args = {"in.txt", "/dev/stdout"}, .files = {{"in.txt", ENCODED}}},
     .out = DECODED,
     .err = converting("IN.TXT", "/DEV/STDOUT"),
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "dev_stdout_into_a_pipe",
     .run = {.args = {"in.txt", "/dev/stdout"}, .files = {{"in.txt", ENCODED}}, .out = Stream::Pipe},
     .out = DECODED,
     .err = converting("IN.TXT", "/DEV/STDOUT"),
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "question_shows_through_a_pipe_before_the_key",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "old"}},
             .input = "y",
             .out = Stream::Pipe,
             .answer_at_question = true},
     .out = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "shared_log_keeps_the_order_of_events",
     .run = {.args = {"in.txt", "/dev/full"}, .files = {{"in.txt", ENCODED}}, .err = Stream::Shared},
     .out = converting("IN.TXT", "/DEV/FULL") + "Error : Unable to write output file /DEV/FULL\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}}},
    {.name = "messages_nobody_reads_leave_the_status_alone",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ENCODED}}, .out = Stream::BrokenPipe},
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "output_to_a_pipe_nobody_reads",
     .run = {.args = {"in.txt", "/dev/stdout"}, .files = {{"in.txt", ENCODED}}, .out = Stream::BrokenPipe},
     .err = converting("IN.TXT", "/DEV/STDOUT") + "Error : Unable to write output file /DEV/STDOUT\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/stdout"},

    // No message goes into the input or the output, whichever standard
    // stream stands for them; one with nowhere else to go is dropped.
    {.name = "dev_stdout_with_standard_error_shared",
     .run = {.args = {"in.txt", "/dev/stdout"},
             .files = {{"in.txt", ENCODED}},
             .out = Stream::Pipe,
             .err = Stream::Shared},
     .out = DECODED,
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "standard_error_shared_with_the_output",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ENCODED}}, .err = Stream::Shared, .out_to = "out.bin"},
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "standard_error_shared_with_the_output_from_the_name_line",
     .run =
         {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}}, .input = "y", .err = Stream::Shared, .out_to = "out.bin"},
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "standard_output_appends_to_the_input",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "old"}},
             .input = "y",
             .out_to = "in.txt",
             .out_appends = true},
     .err = warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {.name = "standard_error_appends_to_the_input",
     .run = {.args = {"in.txt", "/dev/full"}, .files = {{"in.txt", ENCODED}}, .err_to = "in.txt", .err_appends = true},
     .out = converting("IN.TXT", "/DEV/FULL"),
     .status = 1,
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/full"},
    {.name = "standard_output_and_error_append_to_the_input",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "old"}},
             .input = "y",
             .err = Stream::Shared,
             .out_to = "in.txt",
             .out_appends = true},
     .left = {{"in.txt", ENCODED}, {"out.bin", DECODED}}},

    // A closed standard stream's stand-in, the null device, is neither an
    // input nor an output, even when a name stands for it.
    {.name = "dev_stdout_while_standard_output_closed",
     .run = {.args = {"in.txt", "/dev/stdout"}, .files = {{"in.txt", ENCODED}}, .out = Stream::Closed},
     .err = unable_to_open("/DEV/STDOUT"),
     .status = 1,
     .left = {{"in.txt", ENCODED}},
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "dev_stdin_while_standard_input_closed",
     .run = {.args = {"/dev/stdin", "keep.bin"}, .files = {{"keep.bin", "KEEP\n"}}, .in = Stream::Closed},
     .err = cannot_open("/DEV/STDIN"),
     .status = 1,
     .left = {{"keep.bin", "KEEP\n"}},
     .posix_only = "Windows has no /dev/stdin"},

    // The answer never comes from the file it would replace.
    {.name = "standard_input_is_the_output_file",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "ab\x1bYold"}}, .in_from = "out.bin"},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "ab\x1bYold"}}},

    // The existing file, and what stands under its name when it is created.
    {.name = "write_only_output_is_asked_about",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<wo>old"}}, .unprivileged = true},
     .out = warning("OUT.BIN") + QUESTION + TERMINATED,
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {.name = "output_name_made_the_input_during_the_question",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt", ENCODED}, {"out.bin", "old"}},
             .input = "y",
             .answer_at_question = true,
             .at_question = {{"out.bin", "<hardlink:in.txt>"}}},
     .out = warning("OUT.BIN") + QUESTION + "y\n",
     .err = "Error : Output file OUT.BIN is the input file\n",
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", ENCODED}}},
    // A FIFO that someone reads opens for writing at once: it is refused
    // all the same, by what it is, and nothing is written into it.
    {.name = "fifo_with_a_reader_from_the_name_line_after_yes",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<fifo:read>"}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n",
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}},
     .posix_only = "Windows has no FIFOs"},
    {.name = "fifo_with_a_reader_as_second_argument",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<fifo:read>"}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", ENCODED}, {"out.bin", "<fifo>" + DECODED}},
     .posix_only = "Windows has no FIFOs"},
    {.name = "fifo_from_the_name_line_after_yes",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}}, .input = "y"},
     .out = warning("OUT.BIN") + QUESTION + "y\n",
     .err = unable_to_open("OUT.BIN"),
     .status = 1,
     .left = {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}},
     .posix_only = "Windows has no FIFOs"},

    // Control bytes in names are shown as "?", never sent to the terminal.
    {.name = "control_bytes_in_a_name_line_name",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "a\x1b]2;T\x07\x1b[2J.bin\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "A?]2;T??[2J.BIN"),
     .left = {{"in.txt", "a\x1b]2;T\x07\x1b[2J.bin\r\nB6TQ\r\n"}, {"a\x1b]2;T\x07\x1b[2J.bin", DECODED}},
     .posix_only = "Windows names can't hold control characters"},
    {.name = "control_bytes_in_arguments",
     .run = {.args = {"in\x1b[2J.txt", "x\t\x7f\x01.bin"}, .files = {{"in\x1b[2J.txt", ENCODED}}},
     .out = converting("IN?[2J.TXT", "X???.BIN"),
     .left = {{"in\x1b[2J.txt", ENCODED}, {"x\t\x7f\x01.bin", DECODED}},
     .posix_only = "Windows names can't hold control characters"},
    // So are C1 controls, the bidirectional controls and the line and
    // paragraph separators, and every byte outside valid UTF-8; any other
    // character shows as it is.
    {.name = "c1_control_in_a_name_line_name",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt",
                        "a\xc2\x9b"
                        "2J.bin\r\n0000\r\n"}}},
     .out = converting("IN.TXT", "A?2J.BIN"),
     .left = {{"in.txt",
               "a\xc2\x9b"
               "2J.bin\r\n0000\r\n"},
              {"a\xc2\x9b"
               "2J.bin",
               std::string(3, '\0')}},
     .posix_only = "a name line is read in the OEM code page on Windows"},
    {.name = "bytes_outside_utf8_in_a_name_line_name",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt",
                        "a\x9b"
                        "2J\xc2\x85\xe2\x80\xc0\xaf.bin\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "A?2J?????.BIN"),
     .left = {{"in.txt",
               "a\x9b"
               "2J\xc2\x85\xe2\x80\xc0\xaf.bin\r\nB6TQ\r\n"},
              {"a\x9b"
               "2J\xc2\x85\xe2\x80\xc0\xaf.bin",
               DECODED}},
     .posix_only = "a name line is read in the OEM code page on Windows"},
    // An overlong form (here of "/") is no UTF-8, byte by byte.
    {.name = "overlong_utf8_in_a_name_line_name",
     .run = {.args = {"in.txt"},
             .files = {{"in.txt",
                        "a\xe0\x80\xaf"
                        "b.txt\r\nB6TQ\r\n"}}},
     .out = converting("IN.TXT", "A???B.TXT"),
     .left = {{"in.txt",
               "a\xe0\x80\xaf"
               "b.txt\r\nB6TQ\r\n"},
              {"a\xe0\x80\xaf"
               "b.txt",
               DECODED}},
     .posix_only = "a name line is read in the OEM code page on Windows"},
    // A combining mark that begins a name would join the blank before it;
    // after a character, it is shown as it is.
    {.name = "combining_mark_begins_a_name",
     .run = {.args = {"\xcc\x81x.txt"}},
     .err = cannot_open("?X.TXT"),
     .status = 1,
     .posix_only = "names are shown in the console's code page on Windows"},
    {.name = "combining_marks_in_arguments",
     .run = {.args = {"\xcc\x81x.txt", "a\xcc\x81\xe2\x83\x9d.bin"}, .files = {{"\xcc\x81x.txt", ENCODED}}},
     .out = converting("?X.TXT", "A\xcc\x81\xe2\x83\x9d.BIN"),
     .left = {{"\xcc\x81x.txt", ENCODED}, {"a\xcc\x81\xe2\x83\x9d.bin", DECODED}},
     .posix_only = "names are shown in the console's code page on Windows"},
    {.name = "bidirectional_and_line_controls_in_arguments",
     .run = {.args = {"in\xe2\x80\xa8.txt", "x\xe2\x80\xaegpj\xe2\x81\xa6\xd8\x9c.exe"},
             .files = {{"in\xe2\x80\xa8.txt", ENCODED}}},
     .out = converting("IN?.TXT", "X?GPJ??.EXE"),
     .left = {{"in\xe2\x80\xa8.txt", ENCODED}, {"x\xe2\x80\xaegpj\xe2\x81\xa6\xd8\x9c.exe", DECODED}}},
    // Characters drawn as nothing would make a name read as another: a
    // zero-width space, a byte order mark, a soft hyphen, a tag.
    {.name = "invisible_characters_in_arguments",
     .run = {.args = {"in\xe2\x80\x8b.txt",
                      "a\xef\xbb\xbf\xc2\xad"
                      "b\xf3\xa0\x81\x81.exe"},
             .files = {{"in\xe2\x80\x8b.txt", ENCODED}}},
     .out = converting("IN?.TXT", "A??B?.EXE"),
     .left = {{"in\xe2\x80\x8b.txt", ENCODED},
              {"a\xef\xbb\xbf\xc2\xad"
               "b\xf3\xa0\x81\x81.exe",
               DECODED}}},
    {.name = "accented_names_show_as_they_are",
     .run = {.args = {"caf\xc3\xa9.txt"},
             .files = {{"caf\xc3\xa9.txt", "d\xc3\xa9j\xc3\xa0-\xe6\x97\xa5.bin\nB6TQ\n"}}},
     .out = converting("CAF\xc3\xa9.TXT", "D\xc3\xa9J\xc3\xa0-\xe6\x97\xa5.BIN"),
     .left = {{"caf\xc3\xa9.txt", "d\xc3\xa9j\xc3\xa0-\xe6\x97\xa5.bin\nB6TQ\n"},
              {"d\xc3\xa9j\xc3\xa0-\xe6\x97\xa5.bin", DECODED}},
     .posix_only = "names are shown in the console's code page on Windows"},
    {.name = "control_bytes_in_an_error",
     .run = {.args = {"\x1b[2J\x0d"}},
     .err = cannot_open("?[2J?"),
     .status = 1,
     .posix_only = "Windows names can't hold control characters"},

    // A damaged input decodes as it always did, and a warning after the run
    // says what it shows, with the command that mends it where one can.
    {.name = "rewrapped_input_is_warned_of",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", REWRAPPED}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .err = damaged("IN.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with("in.txt"),
     .left = {{"in.txt", REWRAPPED}, {"out.bin", REWRAPPED_DECODED}}},
    {.name = "binary_input_is_warned_of_with_no_repair",
     .run = {.args = {"in.gz", "out.bin"}, .files = {{"in.gz", "\x1f\x8b\x08\x00\n"}}},
     .out = converting("IN.GZ", "OUT.BIN"),
     .err = damaged("IN.GZ", "it is a gzip file, not an encoded text"),
     .left = {{"in.gz", "\x1f\x8b\x08\x00\n"}, {"out.bin", ""}}},
    {.name = "repair_command_quotes_a_name_with_blanks",
     .run = {.args = {"my file.txt", "x.bin"}, .files = {{"my file.txt", REWRAPPED}}},
     .out = converting("MY FILE.TXT", "X.BIN"),
     .err = damaged("MY FILE.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with("\"my file.txt\""),
     .left = {{"my file.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}}},
    {.name = "repair_command_for_standard_input_names_no_file",
     .run = {.args = {"-", "x.bin"}, .input = REWRAPPED},
     .out = converting("-", "X.BIN"),
     .err = damaged("-", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with("FILE"),
     .left = {{"x.bin", REWRAPPED_DECODED}}},
    // The command shown is one that works where it is pasted: Windows's
    // names hold backslashes, and its shells take "%" even between quotes.
    {.name = "repair_command_keeps_a_windows_folder",
     .run = {.args = {".\\in.txt", "x.bin"}, .files = {{"in.txt", REWRAPPED}}},
     .out = converting(".\\IN.TXT", "X.BIN"),
     .err = damaged(".\\IN.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with("\".\\in.txt\""),
     .left = {{"in.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}},
     .windows_only = "only Windows ends a folder's part at a backslash"},
    {.name = "repair_command_names_no_windows_variable",
     .run = {.args = {"a%PATH%b.txt", "x.bin"}, .files = {{"a%PATH%b.txt", REWRAPPED}}},
     .out = converting("A%PATH%B.TXT", "X.BIN"),
     .err =
         damaged("A%PATH%B.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
         repair_with("FILE"),
     .left = {{"a%PATH%b.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}},
     .windows_only = "only Windows's shells take %NAME% for a variable"},
    {.name = "repair_command_for_a_dash_name",
     .run = {.args = {"-in.txt", "x.bin"}, .files = {{"-in.txt", REWRAPPED}}},
     .out = converting("-IN.TXT", "X.BIN"),
     .err = damaged("-IN.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with("./-in.txt"),
     .left = {{"-in.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}},
     .posix_only = "Windows's users write .\\ for the current folder"},
    {.name = "repair_command_for_a_dash_name_in_the_windows_form",
     .run = {.args = {"-in.txt", "x.bin"}, .files = {{"-in.txt", REWRAPPED}}},
     .out = converting("-IN.TXT", "X.BIN"),
     .err = damaged("-IN.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
            repair_with(".\\-in.txt"),
     .left = {{"-in.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}},
     .windows_only = "Windows's users write .\\ for the current folder"},
    // An input named repaired.txt is not what the command writes over.
    {.name = "repair_command_writes_beside_an_input_named_repaired",
     .run = {.args = {"repaired.txt", "x.bin"}, .files = {{"repaired.txt", REWRAPPED}}},
     .out = converting("REPAIRED.TXT", "X.BIN"),
     .err =
         damaged("REPAIRED.TXT", "both its data lines end inside a group, as re-wrapped lines do, the first line 2") +
         "To repair it: quelp-encode --repair -o repaired-2.txt repaired.txt\n",
     .left = {{"repaired.txt", REWRAPPED}, {"x.bin", REWRAPPED_DECODED}}},
    {.name = "no_warning_goes_into_the_output",
     .run = {.args = {"in.txt", "out.bin"}, .files = {{"in.txt", REWRAPPED}}, .err_to = "out.bin"},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", REWRAPPED}, {"out.bin", REWRAPPED_DECODED}}},
    // Some editors begin a UTF-8 text with a byte order mark, which would
    // otherwise begin the name too, unseen.
    {.name = "byte_order_mark_is_no_part_of_the_name",
     .run = {.args = {"in.txt"}, .files = {{"in.txt", "\xef\xbb\xbf" + ENCODED}}},
     .out = converting("IN.TXT", "OUT.BIN"),
     .left = {{"in.txt", "\xef\xbb\xbf" + ENCODED}, {"out.bin", DECODED}}},
};

class CliTable : public testing::TestWithParam<Row> {};

TEST_P(CliTable, Runs) { check_row(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, CliTable, testing::ValuesIn(cli_rows), row_name);

// Runs of quelp at once in one folder, every one naming out.bin, which is
// not there yet, by its one argument, with no answer to come (standard
// input the null device): however their looks and creates interleave, one
// of them makes the file, and every other finds it made and is refused.
struct Crowd {
    const char* name;
    int rounds;
    // Each run's input is a FIFO of its own, filled once every run has
    // opened its own, so that all of them look and create at one moment;
    // else every run reads in.txt, and all of them start at one moment.
    bool through_fifos = false;
    const char* posix_only = nullptr;
};

void PrintTo(const Crowd& crowd, std::ostream* os) { *os << crowd.name; }

constexpr std::size_t RUNS_AT_ONCE = 8;
constexpr auto CROWD_PATIENCE = std::chrono::seconds(20);

const Crowd crowds[] = {
    {.name = "eight_runs_started_at_once", .rounds = 25},
    {.name = "eight_runs_released_at_once_through_fifos",
     .rounds = 25,
     .through_fifos = true,
     .posix_only = "Windows has no FIFOs"},
};

// Fills each run's FIFO once every run has opened its own, opening each
// without waiting, again and again, so that a run that never starts fails
// the test instead of hanging it.
bool fill_fifos(const fs::path& folder) {
    auto deadline = std::chrono::steady_clock::now() + CROWD_PATIENCE;
    std::vector<int> fifos;
    for (std::size_t run = 0; run < RUNS_AT_ONCE; ++run) {
        std::string name = (folder / ("in" + std::to_string(run) + ".txt")).string();
        int fifo = -1;
        while ((fifo = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline)
            usleep(200);
        if (fifo < 0) break;
        fifos.push_back(fifo);
    }
    bool filled = fifos.size() == RUNS_AT_ONCE;
    for (int fifo : fifos)
        if (filled && write(fifo, ENCODED.data(), ENCODED.size()) != static_cast<ssize_t>(ENCODED.size()))
            filled = false;
    for (int fifo : fifos) close(fifo);
    return filled;
}

// How one run of a crowd ended.
struct CrowdRun {
    int status = -1;  // the exit status, or -1 if a signal ended it
    std::string out, err;
};

// One round: every run started at once in `scratch`'s folder "work", which
// then holds what they left. Returns false if a run never opened its input.
bool run_crowd_round(const Crowd& crowd, const fs::path& scratch, std::vector<CrowdRun>* ran) {
    fs::path folder = scratch / "work";
    fs::create_directory(folder);
    std::vector<std::string> names;
    for (std::size_t run = 0; run < RUNS_AT_ONCE; ++run) {
        names.push_back(crowd.through_fifos ? "in" + std::to_string(run) + ".txt" : "in.txt");
        if (crowd.through_fifos && mkfifo((folder / names.back()).c_str(), 0600) != 0) return false;
    }
    if (!crowd.through_fifos) write_file(folder / "in.txt", ENCODED);
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) return false;
    std::vector<pid_t> runs;
    for (std::size_t run = 0; run < RUNS_AT_ONCE; ++run)
        runs.push_back(start_program(folder, {names[run]}, scratch / std::to_string(run), gate));
    close(gate[0]);
    close(gate[1]);
    bool filled = !crowd.through_fifos || fill_fifos(folder);
    auto deadline = std::chrono::steady_clock::now() + CROWD_PATIENCE;
    ran->clear();
    for (std::size_t run = 0; run < RUNS_AT_ONCE; ++run) {
        int status = 0;
        while (waitpid(runs[run], &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) kill(runs[run], SIGKILL);
            usleep(1000);
        }
        fs::path messages = scratch / std::to_string(run);
        ran->push_back({WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(messages.string() + ".out"),
                        read_file(messages.string() + ".err")});
    }
    return filled;
}

// Whether Wine ended a run of the round unheard (see ended_unheard).
bool one_ended_unheard(const std::vector<CrowdRun>& ran) {
    for (const CrowdRun& run : ran)
        if (ended_unheard(run.status, run.out, run.err)) return true;
    return false;
}

class Crowds : public testing::TestWithParam<Crowd> {};

TEST_P(Crowds, OneRunMakesTheFileAndEveryOtherIsRefused) {
    const Crowd& crowd = GetParam();
    if (testing_windows_build() && crowd.posix_only) GTEST_SKIP() << crowd.posix_only;
    for (int round = 0; round < crowd.rounds; ++round) {
        std::vector<CrowdRun> ran;
        auto scratch = std::make_unique<ScratchDir>();
        bool filled = run_crowd_round(crowd, scratch->path, &ran);
        // A round in which Wine ended a run unheard is run once more, from
        // a fresh folder, as the harness runs a row once more.
        if (one_ended_unheard(ran)) {
            std::fprintf(stderr, "crowd: a run ended with status 1 and nothing printed under %s; the round once more\n",
                         program_runner().c_str());
            scratch = std::make_unique<ScratchDir>();
            filled = run_crowd_round(crowd, scratch->path, &ran);
        }
        ASSERT_TRUE(filled) << "round " << round << ": a run never started or opened its input";
        int winners = 0;
        Folder left = {{"out.bin", DECODED}};
        for (std::size_t run = 0; run < RUNS_AT_ONCE; ++run) {
            bool won = ran[run].status == 0;
            winners += won;
            std::string shown = crowd.through_fifos ? "IN" + std::to_string(run) + ".TXT" : "IN.TXT";
            EXPECT_EQ(ran[run].out,
                      as_written(won ? converting(shown, "OUT.BIN") : warning("OUT.BIN") + QUESTION + TERMINATED))
                << "round " << round << ", run " << run;
            EXPECT_EQ(ran[run].err, "") << "round " << round << ", run " << run;
            EXPECT_TRUE(won || ran[run].status == 1) << "round " << round << ", run " << run;
            left[crowd.through_fifos ? "in" + std::to_string(run) + ".txt" : "in.txt"] =
                crowd.through_fifos ? "<fifo>" : ENCODED;
        }
        ASSERT_EQ(winners, 1) << "round " << round << ": runs that made out.bin";
        Folder seen;
        for (const auto& entry : fs::directory_iterator(scratch->path / "work"))
            seen[entry.path().filename().string()] = entry.is_fifo() ? "<fifo>" : read_file(entry.path());
        ASSERT_TRUE(same_files(left, seen)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Crowds, testing::ValuesIn(crowds),
                         [](const testing::TestParamInfo<Crowd>& row) { return std::string(row.param.name); });

}  // namespace
