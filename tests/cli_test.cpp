// The program end to end: arguments, files, the overwrite dialogue, every
// message and exit status, and the files each run leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

// An encoded file that names out.bin and stands for the bytes "Hi!".
const std::string ENCODED = "out.bin\r\nB6TQ\r\n";
const std::string DECODED = "Hi!";

const std::string USAGE = "Usage : quelp input-file [output-file]\n";
const std::string QUESTION = "\nDo you wish to procede (Y/N)? ";
const std::string TERMINATED = "\nProgram terminated : output file unchanged\n";

std::string warning(const std::string& shown) {
    return "WARNING: Output file " + shown + " already exists and will be overwritten\n";
}
std::string converting(const std::string& from, const std::string& into) {
    return "Converting " + from + " into " + into + "\n";
}
std::string cannot_open(const std::string& shown) { return "Error : Cannot open input file " + shown + "\n"; }
std::string unable_to_open(const std::string& shown) { return "Error : Unable to open output file " + shown + "\n"; }

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    Folder files;
    std::string input;  // standard input
    std::string out, err;
    int status;
    Folder left;
    bool unprivileged = false;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

const std::string LONG_NAME(150, 'q');
const std::string NAME_99(99, 'n');

const CliCase cli_cases[] = {
    // Arguments.
    {"no_arguments", {}, {{"in.txt", ENCODED}}, "", "", USAGE, 1, {{"in.txt", ENCODED}}},
    {"three_arguments", {"in.txt", "a.bin", "b.bin"}, {{"in.txt", ENCODED}}, "", "", USAGE, 1, {{"in.txt", ENCODED}}},

    // The input.
    {"input_missing", {"missing.txt", "out.bin"}, {}, "", "", cannot_open("MISSING.TXT"), 1, {}},
    {"input_is_directory", {"dir.txt"}, {{"dir.txt", "<dir>"}}, "", "", cannot_open("DIR.TXT"), 1, {{"dir.txt", "<dir>"}}},
    {"input_unreadable", {"/proc/self/mem", "out.bin"}, {}, "", "", "Error : Cannot read input file /PROC/SELF/MEM\n", 1, {}},

    // Where the output name comes from.
    {"name_from_name_line", {"in.txt"}, {{"in.txt", ENCODED}}, "", converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {"second_argument_replaces_without_asking", {"in.txt", "copy.bin"}, {{"in.txt", ENCODED}, {"copy.bin", "old"}}, "",
     converting("IN.TXT", "COPY.BIN"), "", 0, {{"in.txt", ENCODED}, {"copy.bin", DECODED}}},
    {"name_line_skipped_with_two_arguments", {"in.txt", "copy.bin"}, {{"in.txt", "B6TQ\nB6TQB6TQ\n"}}, "",
     converting("IN.TXT", "COPY.BIN"), "", 0, {{"in.txt", "B6TQ\nB6TQB6TQ\n"}, {"copy.bin", DECODED + DECODED}}},
    {"name_line_with_lf_alone", {"in.txt"}, {{"in.txt", "out.bin\nB6TQ\n"}}, "", converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", "out.bin\nB6TQ\n"}, {"out.bin", DECODED}}},
    {"name_line_of_99_and_more", {"in.txt"}, {{"in.txt", NAME_99 + "B6TQ\nB6TQ\n"}}, "",
     converting("IN.TXT", std::string(99, 'N')), "", 0, {{"in.txt", NAME_99 + "B6TQ\nB6TQ\n"}, {NAME_99, DECODED + DECODED}}},
    {"name_line_without_lf_keeps_every_character", {"in.txt"}, {{"in.txt", "out.bin"}}, "", converting("IN.TXT", "OUT.BIN"),
     "", 0, {{"in.txt", "out.bin"}, {"out.bin", ""}}},
    {"second_argument_of_any_length", {"in.txt", LONG_NAME}, {{"in.txt", ENCODED}}, "",
     converting("IN.TXT", std::string(150, 'Q')), "", 0, {{"in.txt", ENCODED}, {LONG_NAME, DECODED}}},
    {"display_form", {"mix\xc3\xa4-1_z.txt"}, {{"mix\xc3\xa4-1_z.txt", "Out\xe9.Bin\nB6TQ\n"}}, "",
     converting("MIX\xc3\xa4-1_Z.TXT", "OUT\xe9.BIN"), "", 0,
     {{"mix\xc3\xa4-1_z.txt", "Out\xe9.Bin\nB6TQ\n"}, {"Out\xe9.Bin", DECODED}}},

    // Empty inputs.
    {"empty_input_two_arguments", {"in.txt", "out.bin"}, {{"in.txt", ""}}, "", converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", ""}, {"out.bin", ""}}},
    {"empty_input_one_argument", {"in.txt"}, {{"in.txt", ""}}, "", "", unable_to_open(""), 1, {{"in.txt", ""}}},
    {"name_line_only_lf", {"in.txt"}, {{"in.txt", "\r\nB6TQ\n"}}, "", "", unable_to_open(""), 1, {{"in.txt", "\r\nB6TQ\n"}}},

    // The overwrite dialogue.
    {"yes_lower", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "y",
     warning("OUT.BIN") + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {"yes_upper", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "Y",
     warning("OUT.BIN") + QUESTION + "Y\n" + converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {"no_lower", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "n", warning("OUT.BIN") + QUESTION + "n" + TERMINATED,
     "", 1, {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {"no_upper", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "N", warning("OUT.BIN") + QUESTION + "N" + TERMINATED,
     "", 1, {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {"other_keys_repeat_the_question", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "x\r 1\x1b[Ay",
     warning("OUT.BIN") + QUESTION + "x" + QUESTION + "\r" + QUESTION + " " + QUESTION + "1" + QUESTION + "\x1b" + QUESTION +
         "[" + QUESTION + "A" + QUESTION + "y\n" + converting("IN.TXT", "OUT.BIN"),
     "", 0, {{"in.txt", ENCODED}, {"out.bin", DECODED}}},
    {"input_ends_before_an_answer", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "",
     warning("OUT.BIN") + QUESTION + TERMINATED, "", 1, {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {"input_ends_after_other_keys", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "old"}}, "ab",
     warning("OUT.BIN") + QUESTION + "a" + QUESTION + "b" + QUESTION + TERMINATED, "", 1,
     {{"in.txt", ENCODED}, {"out.bin", "old"}}},
    {"fifo_of_output_name_is_asked_about", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}}, "n",
     warning("OUT.BIN") + QUESTION + "n" + TERMINATED, "", 1, {{"in.txt", ENCODED}, {"out.bin", "<fifo>"}}},

    // Outputs that can't be created.
    {"read_only_output_after_yes", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "<ro>old"}}, "y",
     warning("OUT.BIN") + QUESTION + "y\n", unable_to_open("OUT.BIN"), 1, {{"in.txt", ENCODED}, {"out.bin", "old"}}, true},
    {"directory_of_output_name", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "<dir>"}}, "", "", unable_to_open("OUT.BIN"),
     1, {{"in.txt", ENCODED}, {"out.bin", "<dir>"}}},
    {"output_in_missing_directory", {"in.txt", "nodir/x.bin"}, {{"in.txt", ENCODED}}, "", "", unable_to_open("NODIR/X.BIN"),
     1, {{"in.txt", ENCODED}}},

    // The input and the output are one file.
    {"same_file_by_name", {"in.txt", "in.txt"}, {{"in.txt", ENCODED}}, "", "",
     "Error : Output file IN.TXT is the input file\n", 1, {{"in.txt", ENCODED}}},
    {"same_file_by_link", {"in.txt", "alias.txt"}, {{"in.txt", ENCODED}, {"alias.txt", "<link:in.txt>"}}, "", "",
     "Error : Output file ALIAS.TXT is the input file\n", 1, {{"in.txt", ENCODED}, {"alias.txt", "<link:in.txt>"}}},
    {"same_file_from_name_line", {"in.txt"}, {{"in.txt", "in.txt\nB6TQ\n"}}, "", "",
     "Error : Output file IN.TXT is the input file\n", 1, {{"in.txt", "in.txt\nB6TQ\n"}}},

    // A name from inside the input stays in the current folder and never
    // follows a link.
    {"name_line_parent_folder", {"in.txt"}, {{"in.txt", "../x.bin\nB6TQ\n"}}, "", converting("IN.TXT", "X.BIN"), "", 0,
     {{"in.txt", "../x.bin\nB6TQ\n"}, {"x.bin", DECODED}}},
    {"name_line_absolute", {"in.txt"}, {{"in.txt", "/tmp/quelp-x.bin\nB6TQ\n"}}, "", converting("IN.TXT", "QUELP-X.BIN"), "",
     0, {{"in.txt", "/tmp/quelp-x.bin\nB6TQ\n"}, {"quelp-x.bin", DECODED}}},
    {"name_line_dos_path", {"in.txt"}, {{"in.txt", "..\\dir\\x.bin\r\nB6TQ\r\n"}}, "", converting("IN.TXT", "X.BIN"), "", 0,
     {{"in.txt", "..\\dir\\x.bin\r\nB6TQ\r\n"}, {"x.bin", DECODED}}},
    {"name_line_link_to_file", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}}, "", "",
     unable_to_open("OUT.BIN"), 1, {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}}},
    {"name_line_dangling_link", {"in.txt"}, {{"in.txt", ENCODED}, {"out.bin", "<link:new.bin>"}}, "", "",
     unable_to_open("OUT.BIN"), 1, {{"in.txt", ENCODED}, {"out.bin", "<link:new.bin>"}}},
    {"second_argument_link_is_followed", {"in.txt", "out.bin"},
     {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", "old"}}, "", converting("IN.TXT", "OUT.BIN"), "", 0,
     {{"in.txt", ENCODED}, {"out.bin", "<link:real.bin>"}, {"real.bin", DECODED}}},

    // A failed write is reported.
    {"output_full", {"in.txt", "/dev/full"}, {{"in.txt", ENCODED}}, "", converting("IN.TXT", "/DEV/FULL"),
     "Error : Unable to write output file /DEV/FULL\n", 1, {{"in.txt", ENCODED}}},
};

class CliTable : public testing::TestWithParam<CliCase> {};

TEST_P(CliTable, Runs) {
    const CliCase& c = GetParam();
    Outcome outcome = run_program(c.args, c.files, c.input, c.unprivileged);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.left, c.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliTable, testing::ValuesIn(cli_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
