// quelp-encode --repair end to end: each damage of the table, mended from
// a file and from a pipe, says in one line what was mended, and the built
// quelp decodes the text to the payload exactly; the damage it can't mend
// ends with status 1, nothing written, and the line named. A text as an
// encoder writes it passes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damage.h"
#include "encode_helpers.h"
#include "payload.h"
#include "repair_cases.h"
#include "rows.h"

namespace {

// Repairs `text`: named as damaged.txt, or from a pipe.
Outcome repair(const std::string& text, bool from_pipe, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--repair", "--lf"};
    args.insert(args.end(), more.begin(), more.end());
    if (!from_pipe) args.push_back("damaged.txt");
    return run_program({.args = args,
                        .files = {{"damaged.txt", text}},
                        .input = from_pipe ? text : "",
                        .in = Stream::Pipe,
                        .program = encoder_path(),
                        .program_is_built = true});
}

// What the built quelp decodes `text` to.
std::string decoded_by_quelp(const std::string& text) {
    Outcome decoded = run_program({.args = {"in.txt", "out.bin"}, .files = {{"in.txt", text}}});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    return decoded.left["out.bin"];
}

class RepairProgram : public testing::TestWithParam<repair_cases::Case> {};

TEST_P(RepairProgram, MendsOrWritesNothing) {
    const repair_cases::Case& c = GetParam();
    std::string damaged = c.make(repair_cases::original());
    for (bool from_pipe : {false, true}) {
        SCOPED_TRACE(from_pipe ? "from a pipe" : "from a file");
        std::string name = from_pipe ? "standard input" : "damaged.txt";
        Outcome repaired = repair(damaged, from_pipe);
        if (c.mended) {
            EXPECT_EQ(repaired.status, 0);
            EXPECT_EQ(repaired.err, as_written("quelp-encode: " + name + ": repaired: " + c.mended + "\n"));
            ASSERT_EQ(repaired.out.substr(0, 9), "prog.bin\n");
            EXPECT_TRUE(same_bytes(repair_cases::payload(), decoded_by_quelp(repaired.out)));
        } else {
            EXPECT_EQ(repaired.status, 1);
            EXPECT_EQ(repaired.err, as_written("quelp-encode: " + name + ": nothing written: line " +
                                               std::to_string(c.fault_line) + " can't be mended: " + c.fault + "\n"));
            EXPECT_EQ(repaired.out, "");
        }
    }
    // An output file is made only for a text that was mended; an old one is
    // kept where it can't be.
    Outcome to_file = repair(damaged, false, {"-o", "out.txt"});
    EXPECT_EQ(to_file.left.count("out.txt"), c.mended ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Damage, RepairProgram, testing::ValuesIn(repair_cases::cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A text as an encoder writes it, at a few widths and with either line
// end, with 0x1A bytes after it, or its last line's end lost: decoded after
// the repair, it is the same bytes, and nothing is said.
TEST(RepairProgram, PassesWellFormedTextsThrough) {
    std::string payload = random_payload(32, 2000, 3);
    for (unsigned width : {4u, 60u, 76u, 98u}) {
        for (bool crlf : {true, false}) {
            SCOPED_TRACE("width " + std::to_string(width) + (crlf ? " CR LF" : " LF"));
            encoding::Encoded encoded = encoding::encode_as_file(payload, width, crlf);
            std::string text = (crlf ? "prog.bin\r\n" : "prog.bin\n") + encoded.text;
            std::string wanted = payload + std::string(static_cast<std::size_t>(encoded.padding), '\0');
            for (const std::string& given : {text, text + "\x1a", text.substr(0, text.size() - (crlf ? 2 : 1))}) {
                Outcome repaired = repair(given, false);
                EXPECT_EQ(repaired.status, 0);
                EXPECT_EQ(repaired.err, "");
                EXPECT_TRUE(same_bytes(wanted, decoded_by_quelp(repaired.out)));
            }
        }
    }
}

// From a pipe, a fault past the first 64 KiB is found after text was
// written: an output file is emptied again, and standard output has had
// the text of the lines before it, which the message counts.
TEST(RepairProgram, TellsWhatAPipeLeavesBehind) {
    std::vector<std::string> lines = damage::lines_of(repair_cases::original());
    std::size_t late = lines.size() - 3;
    std::string damaged =
        repair_cases::with_data_line(repair_cases::original(), late - 1, [](std::string* line) { (*line)[5] = '|'; });
    RepairChoices choices;
    choices.crlf = false;
    encoding::Repaired in_memory = encoding::repair_in_memory(damaged, choices, false);
    std::string fault =
        "line " + std::to_string(late + 1) + " can't be mended: a character that no encoder writes in the data\n";

    Outcome to_standard_output = repair(damaged, true);
    EXPECT_EQ(to_standard_output.status, 1);
    EXPECT_EQ(to_standard_output.err,
              as_written("quelp-encode: standard input: standard output has had the text of its first " +
                         std::to_string(in_memory.lines_given) + " lines only: " + fault));
    EXPECT_TRUE(same_bytes(in_memory.text, to_standard_output.out));

    Outcome to_file = repair(damaged, true, {"-o", "out.txt"});
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.err, as_written("quelp-encode: standard input: out.txt left empty: " + fault));
    EXPECT_TRUE(same_files(Folder{{"damaged.txt", damaged}, {"out.txt", ""}}, to_file.left));
}

const std::string TRY = "Try 'quelp-encode --help' for more information.\n";
const std::string GOOD = "prog.bin\r\nB6TQ\r\n";

const Row repair_rows[] = {
    // -n gives the name line, which is checked as for encoding; standard
    // input needs none.
    {.name = "name_given",
     .run = {.args = {"--repair", "-n", "other.bin", "in.txt"}, .files = {{"in.txt", GOOD}}},
     .out = "other.bin\r\nB6TQ\r\n",
     .left = {{"in.txt", GOOD}},
     .out_is_bytes = true},
    {.name = "name_refused",
     .run = {.args = {"--repair", "-n", "a/b", "in.txt"}, .files = {{"in.txt", GOOD}}},
     .err = "quelp-encode: a/b: quelp drops a name's part up to a '/', '\\' or ':'\n",
     .status = 1,
     .left = {{"in.txt", GOOD}}},
    {.name = "standard_input",
     .run = {.args = {"--repair", "-w", "98"}, .input = GOOD},
     .out = GOOD,
     .out_is_bytes = true},
    {.name = "with_exact",
     .run = {.args = {"--repair", "--exact", "in.txt"}, .files = {{"in.txt", GOOD}}},
     .err = "quelp-encode: --exact is for encoding: --repair writes what the text stood for, or nothing\n" + TRY,
     .status = 1,
     .left = {{"in.txt", GOOD}}},
    {.name = "output_is_input",
     .run = {.args = {"--repair", "-o", "in.txt", "in.txt"}, .files = {{"in.txt", GOOD}}},
     .err = "quelp-encode: in.txt: is the input file\n",
     .status = 1,
     .left = {{"in.txt", GOOD}}},
    // Names that only look like what the repair undoes: a first line that
    // reads as a mailbox's, whose next line is no header's; letters that
    // begin a DOS program, where only the 0x1A of a DOS text follows.
    {.name = "name_like_a_mailbox_separator",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", "From me.txt\r\nB6TQ\r\n"}}},
     .out = "From me.txt\r\nB6TQ\r\n",
     .left = {{"in.txt", "From me.txt\r\nB6TQ\r\n"}},
     .out_is_bytes = true},
    {.name = "name_like_a_dos_program",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", "MZ.EXE\r\nB6TQ\r\n\x1a"}}},
     .out = "MZ.EXE\r\nB6TQ\r\n",
     .left = {{"in.txt", "MZ.EXE\r\nB6TQ\r\n\x1a"}},
     .out_is_bytes = true},
    // What is not an encoded text at all.
    {.name = "empty",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", ""}}},
     .err = "quelp-encode: in.txt: nothing written: no encoded text: it has no name line\n",
     .status = 1,
     .left = {{"in.txt", ""}}},
    {.name = "gzip",
     .run = {.args = {"--repair", "in.gz"}, .files = {{"in.gz", std::string("\x1f\x8b\x08\0\0\0\0\0", 8)}}},
     .err = "quelp-encode: in.gz: nothing written: not an encoded text but a gzip file\n",
     .status = 1,
     .left = {{"in.gz", std::string("\x1f\x8b\x08\0\0\0\0\0", 8)}}},
    {.name = "long_name_line",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", std::string(100, 'n') + "\r\nB6TQ\r\n"}}},
     .err =
         "quelp-encode: in.txt: nothing written: line 1 can't be mended: the name line is longer than 99 characters\n",
     .status = 1,
     .left = {{"in.txt", std::string(100, 'n') + "\r\nB6TQ\r\n"}}},
    {.name = "name_line_with_a_control_character",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", "pr\x01og.bin\r\nB6TQ\r\n"}}},
     .err = "quelp-encode: in.txt: nothing written: line 1 can't be mended: the name line holds a control character\n",
     .status = 1,
     .left = {{"in.txt", "pr\x01og.bin\r\nB6TQ\r\n"}}},
    // A 0x1A ends the text: what follows is never read, however long.
    {.name = "ended_by_0x1a",
     .run = {.args = {"--repair"}, .input = GOOD + "\x1a" + std::string(300000, '!'), .in = Stream::Pipe},
     .out = GOOD,
     .out_is_bytes = true},
    {.name = "utf16_cut_in_a_character",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", damage::in_utf16(GOOD, true) + "B"}}},
     .err = "quelp-encode: in.txt: nothing written: line 3 can't be mended: the UTF-16 text ends inside a character\n",
     .status = 1,
     .left = {{"in.txt", damage::in_utf16(GOOD, true) + "B"}}},
    // Two "=3D", and no other "=": the data reads whole as it is and with
    // them undone, and too few "=" to tell.
    {.name = "quoted_printable_unsure",
     .run = {.args = {"--repair", "in.txt"}, .files = {{"in.txt", "prog.bin\r\nB6TQ=3D=3DAB\r\n"}}},
     .err = "quelp-encode: in.txt: nothing written: line 2 can't be mended: it can't be told whether its '=' are "
            "quoted-printable's: the data reads whole either way\n",
     .status = 1,
     .left = {{"in.txt", "prog.bin\r\nB6TQ=3D=3DAB\r\n"}}},
    {.name = "quoted_printable_astray",
     .run = {.args = {"--repair", "in.txt"},
             .files = {{"in.txt", "From: a@b\nContent-Transfer-Encoding: quoted-printable\n\nprog.bin\nB6=TQ\n"}}},
     .err =
         "quelp-encode: in.txt: nothing written: line 5 can't be mended: an '=' that quoted-printable never writes\n",
     .status = 1,
     .left = {{"in.txt", "From: a@b\nContent-Transfer-Encoding: quoted-printable\n\nprog.bin\nB6=TQ\n"}}},
};

class RepairTable : public testing::TestWithParam<Row> {};

TEST_P(RepairTable, Runs) { check_row(GetParam(), encoder_path()); }

INSTANTIATE_TEST_SUITE_P(Cases, RepairTable, testing::ValuesIn(repair_rows), row_name);

}  // namespace
