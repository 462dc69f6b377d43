// quelp-encode end to end: what it writes, read back by the built quelp and
// by the plain model, is the input, or the input and exactly the zero bytes
// it announced; the text has the shape asked for; and each run of its
// table (failures, warnings, shared streams, the help) ends as it should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode_helpers.h"
#include "model.h"
#include "payload.h"
#include "rows.h"

namespace {

// Standard input, where it is read, is a pipe: a stream, read once.
Outcome run_encoder(const std::vector<std::string>& args, const Folder& files, const std::string& input = "") {
    return run_program({.args = args,
                        .files = files,
                        .input = input,
                        .in = Stream::Pipe,
                        .program = encoder_path(),
                        .program_is_built = true});
}

// The notes that follow a name: for the zero bytes a file gains, by their
// count, and a stream too long to be planned whole; with --exact, where the
// run leaves what it names in place of the text.
const std::string GAINED[] = {
    "",
    ": decoded, it will be 1 byte longer, with 1 zero byte added at its end: encoded text stands for whole groups "
    "of 3 bytes, and only zero bytes in the file can even out its length; it has too few\n",
    ": decoded, it will be 2 bytes longer, with 2 zero bytes added at its end: encoded text stands for whole groups "
    "of 3 bytes, and only zero bytes in the file can even out its length; it has too few\n",
};
const std::string GAINED_NEAR_THE_END =
    ": decoded, it will be 2 bytes longer, with 2 zero bytes added at its end: encoded text stands for whole groups "
    "of 3 bytes, and only zero bytes near the stream's end can even out its length; it has too few there\n";
const std::string NOT_EXACT_FILE =
    ": decoded, it would be 2 bytes longer, with 2 zero bytes added at its end: encoded text stands for whole groups "
    "of 3 bytes, and only zero bytes in the file can even out its length; it has too few\n";
const std::string NOT_EXACT_NEAR_THE_END =
    ": decoded, it would be 2 bytes longer, with 2 zero bytes added at its end: encoded text stands for whole groups "
    "of 3 bytes, and only zero bytes near the stream's end can even out its length; it has too few there\n";

struct Payload {
    std::string name;
    std::string bytes;
};

std::vector<Payload> payloads() {
    std::vector<Payload> all = {
        {"random", random_payload(1, 4001, 0)},
        {"zero_rich", random_payload(2, 4000, 30)},
        {"all_zeros", std::string(500, '\0')},
        {"zeros_at_start", std::string(2, '\0') + random_payload(3, 101, 0)},
        {"zero_in_middle", random_payload(4, 50, 0) + std::string(1, '\0') + random_payload(5, 50, 0)},
        {"zero_at_end", random_payload(6, 100, 0) + std::string(1, '\0')},
        {"zero_too_late", random_payload(7, 98, 0) + std::string("\0A", 2)},
    };
    for (unsigned size = 0; size <= 10; ++size)
        all.push_back({"length_" + std::to_string(size), random_payload(8, size, 0)});
    return all;
}

struct Shape {
    unsigned width;
    bool lf;
};

const Shape shapes[] = {{4, false}, {5, false}, {60, false}, {76, false}, {97, false}, {98, false},
                        {4, true},  {5, true},  {60, true},  {76, true},  {97, true},  {98, true}};

void PrintTo(const Payload& payload, std::ostream* os) { *os << payload.name; }
void PrintTo(const Shape& shape, std::ostream* os) {
    *os << "width " << shape.width << (shape.lf ? ", LF" : ", CR LF");
}

class EncodeRoundTrip : public testing::TestWithParam<std::tuple<Payload, Shape>> {};

// Encodes the payload as a file, then decodes the text with the built quelp
// and with the model.
TEST_P(EncodeRoundTrip, DecodesToTheInput) {
    const auto& [payload, shape] = GetParam();
    std::vector<std::string> args = {"-w", std::to_string(shape.width)};
    if (shape.lf) args.push_back("--lf");
    args.push_back("payload.bin");
    Outcome encoded = run_encoder(args, {{"payload.bin", payload.bytes}});
    int padding = encoding::fewest_added_zeros(payload.bytes);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_EQ(encoded.err, as_written(padding ? "quelp-encode: payload.bin" + GAINED[padding] : ""));
    std::string wanted = payload.bytes + std::string(static_cast<std::size_t>(padding), '\0');

    std::string name_line = shape.lf ? "payload.bin\n" : "payload.bin\r\n";
    ASSERT_EQ(encoded.out.substr(0, name_line.size()), name_line);
    EXPECT_EQ(encoding::shape_fault(encoded.out.substr(name_line.size()), shape.width, !shape.lf), "");

    EXPECT_TRUE(same_bytes(wanted, model::decode_after_name(encoded.out)));
    Outcome decoded = run_program({.args = {"in.txt", "out.bin"}, .files = {{"in.txt", encoded.out}}});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_TRUE(same_bytes(wanted, decoded.left["out.bin"]));
}

INSTANTIATE_TEST_SUITE_P(Payloads, EncodeRoundTrip,
                         testing::Combine(testing::ValuesIn(payloads()), testing::ValuesIn(shapes)),
                         [](const auto& test) {
                             const Shape& shape = std::get<1>(test.param);
                             return std::get<0>(test.param).name + "_w" + std::to_string(shape.width) +
                                    (shape.lf ? "_lf" : "_crlf");
                         });

// The same payloads from standard input: a stream this short is held back
// whole, so it too decodes exactly wherever the format allows.
TEST(EncodeStream, DecodesToTheInput) {
    for (const Payload& payload : payloads()) {
        SCOPED_TRACE(payload.name);
        Outcome encoded = run_encoder({"-n", "p.bin"}, {}, payload.bytes);
        int padding = encoding::fewest_added_zeros(payload.bytes);
        EXPECT_EQ(encoded.status, 0);
        EXPECT_EQ(encoded.err, as_written(padding ? "quelp-encode: standard input" + GAINED[padding] : ""));
        EXPECT_EQ(encoding::shape_fault(encoded.out.substr(7), 76, true), "");
        Outcome decoded = run_program({.args = {"in.txt", "out.bin"}, .files = {{"in.txt", encoded.out}}});
        EXPECT_TRUE(
            same_bytes(payload.bytes + std::string(static_cast<std::size_t>(padding), '\0'), decoded.left["out.bin"]));
    }
}

// Streams longer than what is held back, none a multiple of 3 bytes long,
// so that the groups need realigning: zero bytes near the end make one
// exact; a zero byte 600000 bytes before the end only makes a file exact,
// since a stream has been encoded past it before its end is seen.
const std::string ZEROS_NEAR_END = random_payload(9, 700000, 3) + "A";
const std::string ZERO_FAR_BACK = random_payload(10, 99, 0) + '\0' + random_payload(11, 600000, 0);
// The part encoded as it comes leaves the groups one byte out where the
// held-back end begins; only planning from there makes the end exact.
const std::string RESIDUE_AT_HELD_BACK_END =
    std::string(3, '\x01') + std::string(2, '\0') + std::string(200001, '\x01') + '\0' + std::string(100001, '\x01');

// A stream longer than what is held back has had text written before its
// end shows that the decoded file can't be exact: with --exact, an output
// file made for the run is left empty, and standard output has had the
// text of the bytes before the held-back end, and no more; the status says
// not to use it. A stream whose end can be exact is encoded as without it.
TEST(EncodeStream, ExactLongStreamLeavesNoTextToUse) {
    // What was encoded as it came: all but the last block or more, in whole blocks.
    std::string encoded = std::to_string((ZERO_FAR_BACK.size() - READ_BLOCK) / READ_BLOCK * READ_BLOCK);

    Outcome to_file = run_encoder({"--exact", "-n", "p.bin", "-o", "out.txt"}, {}, ZERO_FAR_BACK);
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.err, as_written("quelp-encode: standard input: out.txt left empty" + NOT_EXACT_NEAR_THE_END));
    EXPECT_TRUE(same_files(Folder{{"out.txt", ""}}, to_file.left));

    Outcome freely = run_encoder({"-n", "p.bin"}, {}, ZERO_FAR_BACK);
    Outcome to_standard_output = run_encoder({"--exact", "-n", "p.bin"}, {}, ZERO_FAR_BACK);
    EXPECT_EQ(to_standard_output.status, 1);
    EXPECT_EQ(to_standard_output.err,
              as_written("quelp-encode: standard input: standard output has had the text of its first " + encoded +
                         " bytes only" + NOT_EXACT_NEAR_THE_END));
    EXPECT_GT(to_standard_output.out.size(), 100000u);
    EXPECT_LT(to_standard_output.out.size(), freely.out.size());
    EXPECT_TRUE(same_bytes(freely.out.substr(0, to_standard_output.out.size()), to_standard_output.out));

    Outcome exact = run_encoder({"--exact", "-n", "p.bin", "-o", "out.txt"}, {}, ZEROS_NEAR_END);
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.err, "");
    EXPECT_TRUE(same_bytes(run_encoder({"-n", "p.bin"}, {}, ZEROS_NEAR_END).out, exact.left["out.txt"]));
}

// A file is planned from its end backwards as far as it takes: a zero byte
// that stands 600000 bytes before the end still realigns the groups.
TEST(EncodeFile, RealignsByAZeroFarBack) {
    ASSERT_EQ(encoding::fewest_added_zeros(ZERO_FAR_BACK), 0);
    Outcome encoded = run_encoder({"far.bin"}, {{"far.bin", ZERO_FAR_BACK}});
    EXPECT_EQ(encoded.status, 0);
    EXPECT_EQ(encoded.err, "");
    EXPECT_TRUE(same_bytes(ZERO_FAR_BACK, model::decode_after_name(encoded.out)));
}

// A file past 4 GiB, the most a 32-bit count or offset holds: zero bytes
// as a hole, then bytes of every other value, which the plan reads back
// from the end at offsets past 4 GiB. quelp-encode reads it to its end,
// and quelp decodes the text to exactly those bytes, counted as they pass
// through a pipe. Reading and writing that much takes some seconds, more
// under emulation.
TEST(EncodeFile, PastFourGibDecodesToItsExactSize) {
    if (testing_windows_build()) GTEST_SKIP() << "Windows has no /dev/stdout";
    const std::string zeros = std::to_string((1LL << 32) + 1537);
    const std::string tail = random_payload(12, 600000, 0);
    // Both programs in one run, so that the text stays on disk.
    Outcome outcome = run_program({.args = {"-c", "$0 \"$1\" -o big.txt big.bin && $0 \"$2\" big.txt /dev/stdout",
                                            program_runner(), encoder_path(), program_path()},
                                   .files = {{"big.bin", "<zeros:" + zeros + ">" + tail}},
                                   .out = Stream::CountedPipe,
                                   .program = "sh",
                                   .patience = 900});
    EXPECT_EQ(outcome.harness_failure, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "Converting BIG.TXT into /DEV/STDOUT\n");
    EXPECT_EQ(outcome.out, "<zeros:" + zeros + ">" + tail);
}

const std::string TRY = "Try 'quelp-encode --help' for more information.\n";
const std::string DATA = "Hi!";
const std::string ENCODED_CRLF = "B6TQ\r\n";
const std::string NOT_EXACT = "ABCD";

const std::string NAME_98(98, 'n');
// Names as messages show them: the longest shown whole, and one shortened
// whose end begins with a combining mark (U+0301).
const std::string NAME_1024 = std::string(1000, 'n') + std::string(24, 'e');
const std::string COMBINING_AT_THE_END_SHOWN = std::string(600, 'a') + "\xcc\x81" + std::string(498, 'b');
const std::string NAME_99(99, 'n');

// "hello" as quelp-encode writes it, with the zero byte it gains.
const std::string HELLO_TEXT = "prog.bin\r\nJ6E\\K6l0\r\n";

const std::string FF_3000_TEXT = ff_3000_text("big.bin");

// A name of 10002 bytes, whose end begins inside a character where a
// message shortens it: "a", 5000 times "é", "b".
const std::string LONG_NAME = "a" + [] {
    std::string e_acutes;
    for (int i = 0; i < 5000; ++i) e_acutes += "\xc3\xa9";
    return e_acutes;
}() + "b";

// A file whose only zero bytes stand far before its end, where a stream
// has encoded them long before its end is seen: planned as a file, it
// decodes exactly.
const std::string FAR_ZERO = random_payload(13, 99, 0) + std::string(2, '\0') + random_payload(14, 400000, 0);
std::string text_as_a_file(const std::string& name_line, const std::string& bytes) {
    return name_line + "\r\n" + encoding::encode_in_memory(bytes, EncodingChoices{}, true).text;
}
const std::string FAR_ZERO_TEXT = text_as_a_file("farzero", FAR_ZERO);

// The warning that quelp on Windows reads a name as another.
std::string read_on_windows(const std::string& name, const std::string& in_437, const std::string& in_850) {
    return "quelp-encode: warning: " + name + ": quelp on Windows reads it as '" + in_437 +
           (in_437 == in_850 ? "' in code pages 437 and 850\n"
                             : "' in code page 437 and as '" + in_850 + "' in code page 850\n");
}

// The help, whole, and the version.
const std::string HELP =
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
const std::string VERSION = "quelp-encode (quelp) " QUELP_VERSION "\n";
const std::string KEPT = "kept bytes";

// A stream whose zero bytes stand far back, and too few of them: encoded as
// it comes, its first blocks end inside a group, since the run of four
// zeros evened out none of them. With --exact the text stops there: the
// text of those blocks, and the message that tells `output` had it, with
// the count of bytes that text stands for.
const std::string ZEROS_FAR_BACK = random_payload(15, 99, 0) + std::string(4, '\0') + random_payload(16, 600001, 0);
const std::string STOPPED_TEXT = [] {
    EncodingChoices choices;
    choices.exact = true;
    return encoding::encode_in_memory(ZEROS_FAR_BACK, choices, false).text;
}();
std::string had_the_text_of_its_first(const std::string& output) {
    std::size_t stood_for = model::decode(STOPPED_TEXT).size();
    return "quelp-encode: standard input: " + output + " has had the text of its first " + std::to_string(stood_for) +
           " bytes only" + NOT_EXACT_NEAR_THE_END;
}

const Row encode_rows[] = {
    // Options.
    {.name = "unknown_short_option",
     .run = {.args = {"-x", "in.bin"}},
     .err = "quelp-encode: invalid option -- 'x'\n" + TRY,
     .status = 1},
    {.name = "unknown_long_option",
     .run = {.args = {"--wide", "in.bin"}},
     .err = "quelp-encode: unrecognized option '--wide'\n" + TRY,
     .status = 1},
    {.name = "name_without_value",
     .run = {.args = {"in.bin", "-n"}},
     .err = "quelp-encode: option requires an argument -- 'n'\n" + TRY,
     .status = 1},
    {.name = "long_width_without_value",
     .run = {.args = {"in.bin", "--width"}},
     .err = "quelp-encode: option '--width' requires an argument\n" + TRY,
     .status = 1},
    {.name = "lf_with_value",
     .run = {.args = {"--lf=yes", "in.bin"}},
     .err = "quelp-encode: option '--lf' doesn't allow an argument\n" + TRY,
     .status = 1},
    // A long option is named by a prefix of one character at least.
    {.name = "long_option_without_a_name",
     .run = {.args = {"--=x", "in.bin"}},
     .err = "quelp-encode: unrecognized option '--'\n" + TRY,
     .status = 1},
    {.name = "two_files",
     .run = {.args = {"a.bin", "b.bin"}},
     .err = "quelp-encode: extra operand 'b.bin'\n" + TRY,
     .status = 1},
    {.name = "standard_input_without_name",
     .run = {.input = DATA},
     .err = "quelp-encode: a name line is needed when reading standard input: use -n NAME\n" + TRY,
     .status = 1},
    {.name = "dash_without_name",
     .run = {.args = {"-"}, .input = DATA},
     .err = "quelp-encode: a name line is needed when reading standard input: use -n NAME\n" + TRY,
     .status = 1},

    // Widths.
    {.name = "width_3",
     .run = {.args = {"-w", "3", "in.bin"}},
     .err = "quelp-encode: invalid width '3': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_99",
     .run = {.args = {"-w99", "in.bin"}},
     .err = "quelp-encode: invalid width '99': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_0",
     .run = {.args = {"--width=0", "in.bin"}},
     .err = "quelp-encode: invalid width '0': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_huge",
     .run = {.args = {"-w", "4294967376", "in.bin"}},
     .err = "quelp-encode: invalid width '4294967376': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_negative",
     .run = {.args = {"-w", "-5", "in.bin"}},
     .err = "quelp-encode: invalid width '-5': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_not_a_number",
     .run = {.args = {"-w", "7x", "in.bin"}},
     .err = "quelp-encode: invalid width '7x': it must be 4 to 98\n" + TRY,
     .status = 1},
    {.name = "width_empty",
     .run = {.args = {"--width=", "in.bin"}},
     .err = "quelp-encode: invalid width '': it must be 4 to 98\n" + TRY,
     .status = 1},

    // Names quelp could not deliver as they are.
    {.name = "empty_name",
     .run = {.args = {"-n", "", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: '': the name is empty\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    {.name = "name_with_slash",
     .run = {.args = {"-n", "dir/x.bin", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: dir/x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    {.name = "name_with_backslash",
     .run = {.args = {"-n", "dir\\x.bin", "-"}, .input = DATA},
     .err = "quelp-encode: dir\\x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n",
     .status = 1},
    {.name = "name_with_drive",
     .run = {.args = {"-n", "c:x.bin", "-"}, .input = DATA},
     .err = "quelp-encode: c:x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n",
     .status = 1},
    {.name = "name_with_control_byte",
     .run = {.args = {"-n", "x\x1b[2J.bin", "-"}, .input = DATA},
     .err = "quelp-encode: x?[2J.bin: the name holds a control character\n",
     .status = 1,
     .posix_only = "names are code-page text on Windows, not bytes"},
    {.name = "name_with_tab",
     .run = {.args = {"-n", "x\t.bin", "-"}, .input = DATA},
     .err = "quelp-encode: x?.bin: the name holds a control character\n",
     .status = 1,
     .posix_only = "names are code-page text on Windows, not bytes"},
    {.name = "name_of_99_bytes",
     .run = {.args = {"-n", NAME_99, "-"}, .input = DATA},
     .err = "quelp-encode: " + NAME_99 + ": the name is longer than 98 bytes\n",
     .status = 1},
    {.name = "name_dot",
     .run = {.args = {"-n", ".", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: .: '.' and '..' name folders, never a file quelp can create\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    {.name = "name_dot_dot",
     .run = {.args = {"-n", "..", "-"}, .input = DATA},
     .err = "quelp-encode: ..: '.' and '..' name folders, never a file quelp can create\n",
     .status = 1},

    // Names DOS could not create: a warning, and the run goes on.
    {.name = "name_of_98_bytes",
     .run = {.args = {"-n", NAME_98, "-"}, .input = DATA},
     .out = NAME_98 + "\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: " + NAME_98 + ": not an 8.3 name, which DOS needs\n",
     .out_is_bytes = true},
    {.name = "long_extension",
     .run = {.args = {"-n", "x.html", "-"}, .input = DATA},
     .out = "x.html\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.html: not an 8.3 name, which DOS needs\n",
     .out_is_bytes = true},
    {.name = "two_dots",
     .run = {.args = {"-n", "a.b.c", "-"}, .input = DATA},
     .out = "a.b.c\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a.b.c: not an 8.3 name, which DOS needs\n",
     .out_is_bytes = true},
    {.name = "refused_character",
     .run = {.args = {"-n", "a+b.bin", "-"}, .input = DATA},
     .out = "a+b.bin\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a+b.bin: DOS refuses a character of this name\n",
     .out_is_bytes = true},
    {.name = "blank_in_name",
     .run = {.args = {"-n", "a b.bin", "-"}, .input = DATA},
     .out = "a b.bin\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a b.bin: DOS refuses a character of this name\n",
     .out_is_bytes = true},
    {.name = "device_name",
     .run = {.args = {"-n", "Con.txt", "-"}, .input = DATA},
     .out = "Con.txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: Con.txt: DOS takes this name for a device\n"
            "quelp-encode: warning: Con.txt: Windows takes this name for a device\n",
     .out_is_bytes = true},
    // Windows drops the blanks that end a stem before it judges it.
    {.name = "device_name_with_a_blank",
     .run = {.args = {"-n", "CON .txt", "-"}, .input = DATA},
     .out = "CON .txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: CON .txt: DOS refuses a character of this name\n"
            "quelp-encode: warning: CON .txt: Windows takes this name for a device\n",
     .out_is_bytes = true},
    // Bytes above 0x7F read as other characters in other code pages: "\xfb"
    // is "¹" in code page 850, where Windows takes COM¹ for COM1.
    {.name = "device_name_in_code_page_850",
     .run = {.args = {"-n", "COM\xfb", "-"}, .input = DATA},
     .out = "COM\xfb\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: COM?: Windows takes this name for a device\n" +
            read_on_windows("COM?", "COM√", "COM¹"),
     .out_is_bytes = true,
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    {.name = "name_read_as_a_no_break_space",
     .run = {.args = {"-n", "\xff\xfe", "-"}, .input = DATA},
     .out = "\xff\xfe\r\n" + ENCODED_CRLF,
     .err = read_on_windows("??", "\u00a0■", "\u00a0■"),
     .out_is_bytes = true,
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    // quelp on Windows would make another name, or none.
    {.name = "name_ending_in_a_dot",
     .run = {.args = {"-n", "x.", "-"}, .input = DATA},
     .out = "x.\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.: not an 8.3 name, which DOS needs\n"
            "quelp-encode: warning: x.: quelp on Windows drops the dots and blanks that end a name\n",
     .out_is_bytes = true},
    {.name = "name_ending_in_a_blank",
     .run = {.args = {"-n", "x.bin ", "-"}, .input = DATA},
     .out = "x.bin \r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.bin : DOS refuses a character of this name\n"
            "quelp-encode: warning: x.bin : quelp on Windows drops the dots and blanks that end a name\n",
     .out_is_bytes = true},
    {.name = "name_of_only_dots",
     .run = {.args = {"-n", "...", "-"}, .input = DATA},
     .out = "...\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: ...: not an 8.3 name, which DOS needs\n"
            "quelp-encode: warning: ...: quelp on Windows can't create a name of only dots and blanks\n",
     .out_is_bytes = true},
    {.name = "windows_device_name",
     .run = {.args = {"-n", "com7.txt", "-"}, .input = DATA},
     .out = "com7.txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: com7.txt: Windows takes this name for a device\n",
     .out_is_bytes = true},
    {.name = "plain_8_3_name",
     .run = {.args = {"-n", "PROG~1.EXE", "-"}, .input = DATA},
     .out = "PROG~1.EXE\r\n" + ENCODED_CRLF,
     .out_is_bytes = true},
    {.name = "name_from_file_path",
     .run = {.args = {"--lf", "sub/data.bin"}, .files = {{"sub", "<dir>"}, {"sub/data.bin", DATA}}},
     .out = "data.bin\nB6TQ\n",
     .left = {{"sub", "<dir>"}},
     .out_is_bytes = true},
    {.name = "name_given_for_file",
     .run = {.args = {"in.bin", "--name=out.bin"}, .files = {{"in.bin", DATA}}},
     .out = "out.bin\r\n" + ENCODED_CRLF,
     .left = {{"in.bin", DATA}},
     .out_is_bytes = true},

    // The input.
    {.name = "input_missing",
     .run = {.args = {"missing.bin"}},
     .err = "quelp-encode: missing.bin: cannot open for reading\n",
     .status = 1},
    {.name = "input_named_empty",
     .run = {.args = {""}},
     .err = "quelp-encode: '': cannot open for reading\n",
     .status = 1},
    {.name = "input_is_directory",
     .run = {.args = {"dir.bin", "-o", "out.txt"}, .files = {{"dir.bin", "<dir>"}}},
     .err = "quelp-encode: dir.bin: cannot open for reading\n",
     .status = 1,
     .left = {{"dir.bin", "<dir>"}}},
    {.name = "input_unreadable",
     .run = {.args = {"/proc/self/mem"}},
     .out = "mem\r\n",
     .err = "quelp-encode: /proc/self/mem: read error\n",
     .status = 1,
     .out_is_bytes = true,
     .posix_only = "Windows has no /proc"},
    // Standard input that is a regular file is planned as the file is, from
    // where it stands: the same text, exact where a stream would not be.
    {.name = "far_zero_file",
     .run = {.args = {"farzero"}, .files = {{"farzero", FAR_ZERO}}},
     .out = FAR_ZERO_TEXT,
     .left = {{"farzero", FAR_ZERO}},
     .out_is_bytes = true},
    {.name = "far_zero_file_as_standard_input",
     .run = {.args = {"-n", "farzero"}, .files = {{"farzero", FAR_ZERO}}, .in_from = "farzero"},
     .out = FAR_ZERO_TEXT,
     .left = {{"farzero", FAR_ZERO}},
     .out_is_bytes = true},
    {.name = "far_zero_file_as_standard_input_exact",
     .run = {.args = {"--exact", "-o", "o.txt", "-n", "farzero"},
             .files = {{"farzero", FAR_ZERO}},
             .in_from = "farzero"},
     .left = {{"farzero", FAR_ZERO}, {"o.txt", FAR_ZERO_TEXT}}},
    {.name = "far_zero_file_as_standard_input_part_read",
     .run = {.args = {"-n", "farzero", "-"}, .files = {{"farzero", FAR_ZERO}}, .in_from = "farzero", .in_skip = 3},
     .out = text_as_a_file("farzero", FAR_ZERO.substr(3)),
     .left = {{"farzero", FAR_ZERO}},
     .out_is_bytes = true},
    // Standard input is left where a stream's reads would have left it, at
    // its end, for whoever reads it next: here a shell's cat, after a file
    // part read already.
    {.name = "file_as_standard_input_part_read_left_at_its_end",
     .run = {.args = {"-c", "$0 \"$1\" -n x.bin -o o.txt && cat", program_runner(), encoder_path()},
             .files = {{"f", "xyz" + DATA}},
             .in_from = "f",
             .in_skip = 3,
             .program = "sh"},
     .left = {{"f", "xyz" + DATA}, {"o.txt", "x.bin\r\n" + ENCODED_CRLF}}},
    {.name = "file_as_standard_input_not_exact",
     .run = {.args = {"--exact", "-o", "out.txt", "-n", "x.bin"},
             .files = {{"in.bin", NOT_EXACT}},
             .in_from = "in.bin"},
     .err = "quelp-encode: standard input: nothing written" + NOT_EXACT_FILE,
     .status = 1,
     .left = {{"in.bin", NOT_EXACT}}},

    // The output.
    {.name = "output_full",
     .run = {.args = {"in.bin", "-o", "/dev/full"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: /dev/full: write error\n",
     .status = 1,
     .left = {{"in.bin", DATA}},
     .posix_only = "Windows has no /dev/full"},
    // A write-back error that only the close reports, on standard output
    // as on a named output.
    {.name = "close_of_standard_output_fails",
     .run = {.args = {"-n", "x.bin", "in.bin"}, .files = {{"in.bin", "Hi!"}}, .close_fails_on = 1},
     .out = "x.bin\r\nB6TQ\r\n",
     .err = "quelp-encode: standard output: write error\n",
     .status = 1,
     .left = {{"in.bin", "Hi!"}},
     .out_is_bytes = true,
     .posix_only = "a Windows program's close can't be made to fail"},
    {.name = "output_is_input",
     .run = {.args = {"-o", "in.bin", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: in.bin: is the input file\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    // A file past 4 GiB is known for the same file too (its size does not
    // fit a 32-bit file call).
    {.name = "output_is_input_past_4_gib",
     .run = {.args = {"-o", "big.bin", "big.bin"}, .files = {{"big.bin", "<zeros:4294968833>end"}}},
     .err = "quelp-encode: big.bin: is the input file\n",
     .status = 1,
     .left = {{"big.bin", "<size:4294968836>"}}},
    {.name = "output_is_input_by_link",
     .run = {.args = {"in.bin", "--output=alias.bin"}, .files = {{"in.bin", DATA}, {"alias.bin", "<link:in.bin>"}}},
     .err = "quelp-encode: alias.bin: is the input file\n",
     .status = 1,
     .left = {{"in.bin", DATA}, {"alias.bin", "<link:in.bin>"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "standard_output_is_input",
     .run = {.args = {"/dev/stdout"}},
     .err = "quelp-encode: standard output: is the input file\n",
     .status = 1,
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "default_name_empty",
     .run = {.args = {"/dev/null/"}},
     .err = "quelp-encode: /dev/null/: cannot open for reading\n",
     .status = 1,
     .posix_only = "Windows has no /dev/null"},
    {.name = "output_named_empty",
     .run = {.args = {"-o", "", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: '': cannot create\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    // Being read-only is having no write bit at all; root may write the rest.
    {.name = "output_read_only",
     .run = {.args = {"-o", "out.txt", "in.bin"}, .files = {{"in.bin", DATA}, {"out.txt", "<ro>old"}}},
     .err = "quelp-encode: out.txt: cannot create\n",
     .status = 1,
     .left = {{"in.bin", DATA}, {"out.txt", "old"}}},
    {.name = "output_writable_by_its_group_only",
     .run = {.args = {"-o", "out.txt", "in.bin"}, .files = {{"in.bin", DATA}, {"out.txt", "<mode:0464>old"}}},
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}},
     .root_only = "only root may write a file whose owner has no write bit"},
    {.name = "output_in_missing_folder",
     .run = {.args = {"in.bin", "-o", "nodir/out.txt"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: nodir/out.txt: cannot create\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    {.name = "output_dash_is_standard_output",
     .run = {.args = {"-o", "-", "in.bin"}, .files = {{"in.bin", DATA}}},
     .out = "in.bin\r\n" + ENCODED_CRLF,
     .left = {{"in.bin", DATA}},
     .out_is_bytes = true},
    {.name = "output_past_the_file_size_limit",
     .run = {.args = {"-o", "fs.txt", "big.bin"}, .files = {{"big.bin", FF_3000}}, .file_size_limit = 1024},
     .err = "quelp-encode: fs.txt: write error\n",
     .status = 1,
     .left = {{"big.bin", FF_3000}, {"fs.txt", FF_3000_TEXT.substr(0, 1024)}},
     .posix_only = "Windows has no file-size limit"},
    {.name = "output_a_link_to_a_missing_file",
     .run = {.args = {"-o", "alias.txt", "in.bin"}, .files = {{"in.bin", DATA}, {"alias.txt", "<link:real.txt>"}}},
     .left = {{"in.bin", DATA}, {"alias.txt", "<link:real.txt>"}, {"real.txt", "in.bin\r\n" + ENCODED_CRLF}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "output_written",
     .run = {.args = {"in.bin", "-oout.txt"}, .files = {{"in.bin", DATA}}},
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}}},

    // Every character of a name that must not reach a terminal as it is
    // shows as "?"; any other as it is.
    {.name = "c1_control_in_a_name",
     .run = {.args = {"missing\xc2\x9b"
                      "2J.bin"}},
     .err = "quelp-encode: missing?2J.bin: cannot open for reading\n",
     .status = 1},
    {.name = "line_and_bidirectional_controls_in_a_name",
     .run = {.args = {"a\xc2\x85"
                      "b\xe2\x80\xae"
                      "c\xd8\x9c"
                      "d\xe2\x80\x8e"
                      "e\xe2\x81\xa6"
                      "f\xe2\x80\xa8"
                      ".bin"}},
     .err = "quelp-encode: a?b?c?d?e?f?.bin: cannot open for reading\n",
     .status = 1},
    {.name = "bytes_outside_utf8_in_a_name",
     .run = {.args = {"x\x9b\xe2\x80\xc3.\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80"}},
     .err = "quelp-encode: x????.?????????: cannot open for reading\n",
     .status = 1,
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    {.name = "accented_name_shown_as_it_is",
     .run = {.args = {"-n", "caf\xc3\xa9-\xe6\x97\xa5.html", "-"}, .input = DATA},
     .out = "caf\xc3\xa9-\xe6\x97\xa5.html\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: caf\xc3\xa9-\xe6\x97\xa5.html: not an 8.3 name, which DOS needs\n" +
            read_on_windows("caf\xc3\xa9-\xe6\x97\xa5.html", "caf├⌐-µùÑ.html", "caf├®-µùÑ.html"),
     .out_is_bytes = true,
     .posix_only = "names are written in the OEM code page on Windows"},
    {.name = "name_too_long_to_show_whole",
     .run = {.args = {"-n", LONG_NAME, "-"}, .input = DATA},
     .err = "quelp-encode: " + LONG_NAME.substr(0, 501) + "..." + LONG_NAME.substr(LONG_NAME.size() - 501) +
            ": the name is longer than 98 bytes\n",
     .status = 1,
     .posix_only = "Windows shows a name in the console's code page (EncodeNameLines has a shortened name there)"},
    {.name = "name_of_1024_bytes_shown_whole",
     .run = {.args = {NAME_1024}},
     .err = "quelp-encode: " + NAME_1024 + ": cannot open for reading\n",
     .status = 1},
    // A combining mark begins only the whole name: where it begins the end
    // shown after "...", it shows as it is.
    {.name = "name_too_long_to_show_whole_its_end_shown_from_a_combining_mark",
     .run = {.args = {COMBINING_AT_THE_END_SHOWN}},
     .err = "quelp-encode: " + std::string(500, 'a') + "..." + COMBINING_AT_THE_END_SHOWN.substr(600) +
            ": cannot open for reading\n",
     .status = 1,
     .posix_only = "Windows shows a name in the console's code page, which has no combining marks"},
    {.name = "delete_in_a_name",
     .run = {.args = {"missing\x7f.bin"}},
     .err = "quelp-encode: missing?.bin: cannot open for reading\n",
     .status = 1},
    {.name = "unknown_option_too_long_to_show_whole",
     .run = {.args = {"--" + std::string(9000, 'x') + "=1"}},
     .err =
         "quelp-encode: unrecognized option '--" + std::string(498, 'x') + "..." + std::string(500, 'x') + "'\n" + TRY,
     .status = 1},

    // No message goes into the text or into the input, whichever way
    // standard error shares them; the text and the input stay byte for
    // byte what they would be, and the exit status still tells. A failure
    // before any text was written is told all the same where standard
    // error is the output, so that a log made with 2>&1 says why the run
    // failed.
    {.name = "warning_with_standard_error_shared_with_the_text",
     .run = {.args = {"longername.bin"}, .files = {{"longername.bin", DATA}}, .err = Stream::Shared, .out_to = "l.txt"},
     .left = {{"longername.bin", DATA}, {"l.txt", "longername.bin\r\n" + ENCODED_CRLF}}},
    {.name = "note_with_standard_error_shared_with_the_text",
     .run = {.args = {"prog.bin"}, .files = {{"prog.bin", "hello"}}, .err = Stream::Shared, .out_to = "prog.txt"},
     .left = {{"prog.bin", "hello"}, {"prog.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_shared_with_a_pipe_of_the_text",
     .run = {.args = {"prog.bin"}, .files = {{"prog.bin", "hello"}}, .out = Stream::Pipe, .err = Stream::Shared},
     .out = HELLO_TEXT,
     .left = {{"prog.bin", "hello"}},
     .out_is_bytes = true},
    {.name = "note_with_standard_error_the_output_file",
     .run = {.args = {"-o", "p.txt", "prog.bin"}, .files = {{"prog.bin", "hello"}}, .err_to = "p.txt"},
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_over_the_output_file",
     .run = {.args = {"-o", "p.txt", "prog.bin"},
             .files = {{"prog.bin", "hello"}, {"p.txt", "old text"}},
             .err_to = "p.txt",
             .err_in_place = true},
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_appending_to_the_input",
     .run = {.args = {"-o", "e.txt", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_appends = true},
     .left = {{"f", "hello"}, {"e.txt", "f\r\n" + HELLO_TEXT.substr(HELLO_TEXT.find('\n') + 1)}}},
    {.name = "note_with_standard_error_over_the_input",
     .run = {.args = {"-o", "e.txt", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_in_place = true},
     .left = {{"f", "hello"}, {"e.txt", "f\r\n" + HELLO_TEXT.substr(HELLO_TEXT.find('\n') + 1)}}},
    {.name = "note_with_standard_error_appending_to_standard_input",
     .run = {.args = {"-n", "prog.bin"}, .files = {{"f", "hello"}}, .in_from = "f", .err_to = "f", .err_appends = true},
     .out = HELLO_TEXT,
     .left = {{"f", "hello"}},
     .out_is_bytes = true},
    {.name = "usage_error_with_standard_error_appending_to_the_input",
     .run = {.args = {"-w", "2", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_appends = true},
     .status = 1,
     .left = {{"f", "hello"}}},
    {.name = "usage_error_with_standard_error_appending_to_the_input_named_after_it",
     .run = {.args = {"--bogus", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_appends = true},
     .status = 1,
     .left = {{"f", "hello"}}},
    {.name = "usage_error_with_standard_error_appending_to_standard_input",
     .run = {.args = {"-n", "x.bin", "-w", "2"},
             .files = {{"f", "hello"}},
             .in_from = "f",
             .err_to = "f",
             .err_appends = true},
     .status = 1,
     .left = {{"f", "hello"}}},
    {.name = "usage_error_with_standard_error_over_the_output_named_in_an_option",
     .run = {.args = {"--bogus", "--output=o.txt", "-nx.bin", "f"},
             .files = {{"f", "hello"}, {"o.txt", "old"}},
             .err_to = "o.txt",
             .err_in_place = true},
     .status = 1,
     .left = {{"f", "hello"}, {"o.txt", as_written("quelp-encode: unrecognized option '--bogus'\n" + TRY)}}},
    {.name = "usage_error_with_standard_error_shared_with_the_text",
     .run = {.args = {"-w", "2", "prog.bin"},
             .files = {{"prog.bin", "hello"}},
             .err = Stream::Shared,
             .out_to = "prog.txt"},
     .status = 1,
     .left = {{"prog.bin", "hello"},
              {"prog.txt", as_written("quelp-encode: invalid width '2': it must be 4 to 98\n" + TRY)}}},
    {.name = "usage_error_with_standard_error_shared_with_a_pipe_of_the_text",
     .run = {.args = {"-h"}, .out = Stream::Pipe, .err = Stream::Shared},
     .out = "quelp-encode: invalid option -- 'h'\n" + TRY,
     .status = 1},
    {.name = "usage_error_with_standard_error_shared_with_the_text_appended",
     .run = {.args = {"--width"},
             .files = {{"log", "earlier\n"}},
             .err = Stream::Shared,
             .out_to = "log",
             .out_appends = true},
     .status = 1,
     .left = {{"log", "earlier\n" + as_written("quelp-encode: option '--width' requires an argument\n" + TRY)}}},
    {.name = "input_missing_with_standard_error_shared_with_the_text",
     .run = {.args = {"nofile"}, .err = Stream::Shared, .out_to = "log"},
     .status = 1,
     .left = {{"log", as_written("quelp-encode: nofile: cannot open for reading\n")}}},
    {.name = "input_missing_with_standard_error_the_output_file",
     .run = {.args = {"nofile", "-o", "log"}, .err_to = "log"},
     .status = 1,
     .left = {{"log", as_written("quelp-encode: nofile: cannot open for reading\n")}}},
    {.name = "name_refused_with_standard_error_shared_with_the_text",
     .run = {.args = {"-n", "..", "in.bin"}, .files = {{"in.bin", DATA}}, .err = Stream::Shared, .out_to = "log"},
     .status = 1,
     .left = {{"in.bin", DATA},
              {"log", as_written("quelp-encode: ..: '.' and '..' name folders, never a file quelp can create\n")}}},
    {.name = "exact_file_not_exact_with_standard_error_shared_with_the_text",
     .run = {.args = {"--exact", "in.bin"}, .files = {{"in.bin", NOT_EXACT}}, .err = Stream::Shared, .out_to = "log"},
     .status = 1,
     .left = {{"in.bin", NOT_EXACT}, {"log", as_written("quelp-encode: in.bin: nothing written" + NOT_EXACT_FILE)}}},
    // Once the text has begun, a failure is told by the status alone.
    {.name = "read_error_with_standard_error_shared_with_the_text",
     .run = {.args = {"/proc/self/mem"}, .err = Stream::Shared, .out_to = "log"},
     .status = 1,
     .left = {{"log", "mem\r\n"}},
     .posix_only = "Windows has no /proc"},
    {.name = "warning_with_standard_error_the_output_file",
     .run = {.args = {"-o", "l.txt", "longername.bin"}, .files = {{"longername.bin", DATA}}, .err_to = "l.txt"},
     .left = {{"longername.bin", DATA}, {"l.txt", "longername.bin\r\n" + ENCODED_CRLF}}},
    {.name = "failure_with_standard_error_appending_to_the_input",
     .run = {.args = {"-n", ".", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_appends = true},
     .status = 1,
     .left = {{"f", "hello"}}},
    {.name = "write_error_with_standard_error_appending_to_the_input",
     .run = {.args = {"-o", "/dev/full", "f"}, .files = {{"f", "hello"}}, .err_to = "f", .err_appends = true},
     .status = 1,
     .left = {{"f", "hello"}},
     .posix_only = "Windows has no /dev/full"},
    {.name = "note_with_standard_error_the_output_named_as_standard_output",
     .run = {.args = {"-o", "/dev/stdout", "prog.bin"},
             .files = {{"prog.bin", "hello"}},
             .err = Stream::Shared,
             .out_to = "p.txt"},
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}},
     .posix_only = "Windows has no /dev/stdout"},

    // --exact: the same bytes back, or status 1 and nothing written where
    // that is known before writing. Four bytes without a zero can't be exact.
    {.name = "exact_file_not_exact",
     .run = {.args = {"--exact", "-o", "out.txt", "in.bin"}, .files = {{"in.bin", NOT_EXACT}}},
     .err = "quelp-encode: in.bin: nothing written" + NOT_EXACT_FILE,
     .status = 1,
     .left = {{"in.bin", NOT_EXACT}}},
    {.name = "exact_file_not_exact_keeps_an_old_output",
     .run = {.args = {"in.bin", "--exact", "--output=out.txt"},
             .files = {{"in.bin", NOT_EXACT}, {"out.txt", "old text"}}},
     .err = "quelp-encode: in.bin: nothing written" + NOT_EXACT_FILE,
     .status = 1,
     .left = {{"in.bin", NOT_EXACT}, {"out.txt", "old text"}}},
    {.name = "exact_file_not_exact_to_standard_output",
     .run = {.args = {"--ex", "in.bin"}, .files = {{"in.bin", NOT_EXACT}}},
     .err = "quelp-encode: in.bin: nothing written" + NOT_EXACT_FILE,
     .status = 1,
     .left = {{"in.bin", NOT_EXACT}}},
    {.name = "exact_file_exact",
     .run = {.args = {"--exact", "-o", "out.txt", "in.bin"}, .files = {{"in.bin", DATA}}},
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}}},
    {.name = "exact_file_realigned_by_a_zero",
     .run = {.args = {"--exact", "--lf", "in.bin"}, .files = {{"in.bin", std::string("ABC\0", 4)}}},
     .out = "in.bin\n@D93~1\n",
     .left = {{"in.bin", std::string("ABC\0", 4)}},
     .out_is_bytes = true},
    {.name = "exact_empty_file",
     .run = {.args = {"--exact", "empty.bin"}, .files = {{"empty.bin", ""}}},
     .out = "empty.bin\r\n",
     .left = {{"empty.bin", ""}},
     .out_is_bytes = true},
    {.name = "exact_output_is_input",
     .run = {.args = {"--exact", "-o", "in.bin", "in.bin"}, .files = {{"in.bin", DATA}}},
     .err = "quelp-encode: in.bin: is the input file\n",
     .status = 1,
     .left = {{"in.bin", DATA}}},
    // The output is judged before the encoding, so that a run that could
    // not be exact still says first that it would write over its input.
    {.name = "exact_output_is_input_not_exact",
     .run = {.args = {"--exact", "s.txt", "-o", "s.txt"}, .files = {{"s.txt", NOT_EXACT}}},
     .err = "quelp-encode: s.txt: is the input file\n",
     .status = 1,
     .left = {{"s.txt", NOT_EXACT}}},
    {.name = "exact_standard_output_appending_to_standard_input_not_exact",
     .run = {.args = {"--exact", "-n", "x"},
             .files = {{"s.txt", NOT_EXACT}},
             .in_from = "s.txt",
             .out_to = "s.txt",
             .out_appends = true},
     .err = "quelp-encode: standard output: is the input file\n",
     .status = 1,
     .left = {{"s.txt", NOT_EXACT}}},
    {.name = "exact_output_named_is_standard_input_not_exact",
     .run = {.args = {"--exact", "-n", "x", "-o", "s.txt"}, .files = {{"s.txt", NOT_EXACT}}, .in_from = "s.txt"},
     .err = "quelp-encode: s.txt: is the input file\n",
     .status = 1,
     .left = {{"s.txt", NOT_EXACT}}},
    {.name = "exact_stream_not_exact",
     .run = {.args = {"--exact", "-n", "x.bin", "-o", "out.txt"}, .input = NOT_EXACT, .in = Stream::Pipe},
     .err = "quelp-encode: standard input: nothing written" + NOT_EXACT_FILE,
     .status = 1},
    {.name = "exact_stream_not_exact_to_standard_output",
     .run = {.args = {"--exact", "-n", "x.bin", "-"}, .input = NOT_EXACT, .in = Stream::Pipe},
     .err = "quelp-encode: standard input: nothing written" + NOT_EXACT_FILE,
     .status = 1},
    {.name = "exact_stream_exact",
     .run = {.args = {"-n", "x.bin", "--exact", "-o", "out.txt"}, .input = DATA},
     .left = {{"out.txt", "x.bin\r\n" + ENCODED_CRLF}}},
    // A long stream has had its first blocks' text written before its end
    // shows that it can't be exact: the message tells the bytes that text
    // stands for, which a group still in progress is not yet part of, and
    // names where it went when that can't be taken back.
    {.name = "exact_long_stream_to_standard_output",
     .run = {.args = {"--exact", "-n", "p.bin"}, .input = ZEROS_FAR_BACK, .in = Stream::Pipe, .out = Stream::Pipe},
     .out = "p.bin\r\n" + STOPPED_TEXT,
     .err = had_the_text_of_its_first("standard output"),
     .status = 1,
     .out_is_bytes = true},
    {.name = "exact_long_stream_to_a_fifo",
     .run = {.args = {"--exact", "-n", "p.bin", "-o", "ff"},
             .files = {{"ff", "<fifo:read>"}},
             .input = ZEROS_FAR_BACK,
             .in = Stream::Pipe},
     .err = had_the_text_of_its_first("ff"),
     .status = 1,
     .left = {{"ff", "<fifo>p.bin\r\n" + STOPPED_TEXT}},
     .posix_only = "FIFOs are POSIX's"},
    {.name = "exact_long_stream_to_standard_output_named",
     .run = {.args = {"--exact", "-n", "p.bin", "-o", "/dev/stdout"},
             .input = ZEROS_FAR_BACK,
             .in = Stream::Pipe,
             .out = Stream::Pipe},
     .out = "p.bin\r\n" + STOPPED_TEXT,
     .err = had_the_text_of_its_first("/dev/stdout"),
     .status = 1,
     .out_is_bytes = true,
     .posix_only = "Windows has no /dev/stdout"},

    // A closed standard stream is not an empty one: the text would be lost
    // unseen, or nothing encoded as if it were the input.
    {.name = "standard_output_closed",
     .run = {.args = {"in.bin"}, .files = {{"in.bin", DATA}}, .out = Stream::Closed},
     .err = "quelp-encode: standard output: write error\n",
     .status = 1,
     .left = {{"in.bin", DATA}},
     .posix_only = "Wine itself fails to start with a closed standard stream"},
    {.name = "standard_output_closed_and_named",
     .run = {.args = {"-o", "/dev/stdout", "in.bin"}, .files = {{"in.bin", DATA}}, .out = Stream::Closed},
     .err = "quelp-encode: /dev/stdout: write error\n",
     .status = 1,
     .left = {{"in.bin", DATA}},
     .posix_only = "Wine itself fails to start with a closed standard stream"},
    {.name = "help_with_standard_output_closed",
     .run = {.args = {"--help"}, .out = Stream::Closed},
     .err = "quelp-encode: standard output: write error\n",
     .status = 1,
     .posix_only = "Wine itself fails to start with a closed standard stream"},
    // A device open as both standard input and standard output is two
    // streams, not one file: the null device reads as empty and keeps
    // nothing.
    {.name = "null_device_as_standard_input_and_output",
     .run = {.args = {"-n", "x.bin"}, .files = {{"null", "<link:/dev/null>"}}, .in_from = "null", .out_to = "null"},
     .left = {{"null", "<link:/dev/null>"}},
     .posix_only = "Windows has no /dev/null"},
    {.name = "standard_input_closed",
     .run = {.args = {"-n", "X.BIN", "-o", "out.txt"}, .in = Stream::Closed},
     .err = "quelp-encode: standard input: read error\n",
     .status = 1,
     .posix_only = "Wine itself fails to start with a closed standard stream"},

    // The help and the version go to standard output, but never into the
    // files the command line names as the input or the output: standard
    // error takes them instead, and where that is one of those files too,
    // they are dropped.
    {.name = "help", .run = {.args = {"--help"}}, .out = HELP},
    {.name = "version_abbreviated", .run = {.args = {"--vers"}}, .out = VERSION},
    {.name = "version_before_help", .run = {.args = {"--version", "--help"}}, .out = VERSION},
    {.name = "help_appended_to_the_input",
     .run = {.args = {"--help", "in.bin"}, .files = {{"in.bin", KEPT}}, .out_to = "in.bin", .out_appends = true},
     .err = HELP,
     .left = {{"in.bin", KEPT}}},
    {.name = "version_appended_to_the_output",
     .run = {.args = {"--version", "-o", "in.bin", "x.bin"},
             .files = {{"in.bin", KEPT}},
             .out_to = "in.bin",
             .out_appends = true},
     .err = VERSION,
     .left = {{"in.bin", KEPT}}},
    {.name = "help_appended_to_standard_input",
     .run = {.args = {"-n", "x", "--help"},
             .files = {{"in.bin", KEPT}},
             .in_from = "in.bin",
             .out_to = "in.bin",
             .out_appends = true},
     .err = HELP,
     .left = {{"in.bin", KEPT}}},
    {.name = "help_appended_to_the_input_named_by_a_link",
     .run = {.args = {"--help", "alias.bin"},
             .files = {{"in.bin", KEPT}, {"alias.bin", "<link:in.bin>"}},
             .out_to = "in.bin",
             .out_appends = true},
     .err = HELP,
     .left = {{"in.bin", KEPT}, {"alias.bin", "<link:in.bin>"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    // Help that could not be written is a failure, wherever it went.
    {.name = "help_to_a_full_standard_error",
     .run = {.args = {"--help", "in.bin"},
             .files = {{"in.bin", KEPT}, {"full", "<link:/dev/full>"}},
             .out_to = "in.bin",
             .out_appends = true,
             .err_to = "full"},
     .status = 1,
     .left = {{"in.bin", KEPT}, {"full", "<link:/dev/full>"}},
     .posix_only = "Windows has no /dev/full"},
    {.name = "help_with_both_streams_the_input",
     .run = {.args = {"--help", "in.bin"},
             .files = {{"in.bin", KEPT}},
             .err = Stream::Shared,
             .out_to = "in.bin",
             .out_appends = true},
     .left = {{"in.bin", KEPT}}},
    {.name = "help_with_the_windows_word",
     .run = {.args = {"/?"}},
     .out = HELP,
     .windows_only = "/? asks for the help on Windows alone"},
    {.name = "windows_help_word_is_a_file_name",
     .run = {.args = {"/?"}},
     .err = "quelp-encode: /?: cannot open for reading\n",
     .status = 1,
     .posix_only = "/? asks for the help on Windows"},
    {.name = "help_before_a_mistake",
     .run = {.args = {"--help", "-x", "in.bin", "extra"}, .files = {{"in.bin", KEPT}}},
     .out = HELP,
     .left = {{"in.bin", KEPT}}},

    // Streams longer than what is held back decode to what they announce.
    {.name = "long_stream_with_zeros_near_the_end",
     .run = {.args = {"-n", "p.bin", "--lf", "-"}, .input = ZEROS_NEAR_END, .in = Stream::Pipe},
     .out = ZEROS_NEAR_END,
     .out_seen_as = model::decode_after_name},
    {.name = "long_stream_realigned_where_its_held_back_end_begins",
     .run = {.args = {"-n", "p.bin", "--lf", "-"}, .input = RESIDUE_AT_HELD_BACK_END, .in = Stream::Pipe},
     .out = RESIDUE_AT_HELD_BACK_END,
     .out_seen_as = model::decode_after_name},
    {.name = "long_stream_with_a_zero_far_back",
     .run = {.args = {"-n", "p.bin", "--lf", "-"}, .input = ZERO_FAR_BACK, .in = Stream::Pipe},
     .out = ZERO_FAR_BACK + std::string(2, '\0'),
     .err = "quelp-encode: standard input" + GAINED_NEAR_THE_END,
     .out_seen_as = model::decode_after_name},
};

class EncodeTable : public testing::TestWithParam<Row> {};

// A row that names a program of its own (a shell that runs quelp-encode
// and what comes after it) runs that; any other runs quelp-encode.
TEST_P(EncodeTable, Runs) { check_row(GetParam(), GetParam().run.program.empty() ? encoder_path() : ""); }

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTable, testing::ValuesIn(encode_rows), row_name);

// The name line holds a name as DOS reads it: on Windows in the OEM code
// page (437 under the tests' Wine), elsewhere as the bytes given. The checks
// judge those bytes, and quelp, reading the line back, makes the file under
// the name given. A name is given with -n, or as the input's own name.
struct NameLineCase {
    const char* name;
    std::string given;
    bool as_input;
    struct Expected {
        std::string line;  // empty: the name is refused
        std::string err;
    } posix, windows;
};

void PrintTo(const NameLineCase& c, std::ostream* os) { *os << c.name; }

const std::string E_ACUTE = "\xc3\xa9";  // "é" in UTF-8; 0x82 in code page 437
const std::string CAFE = "caf" + E_ACUTE + ".txt";
const std::string JAPAN = "\xe6\x97\xa5\xe6\x9c\xac.txt";        // "日本.txt": no code page 437 character
const std::string A_MACRON = "\xc4\x80" + std::string("b.txt");  // "Āb.txt": 437 has only a look-alike "A"
std::string e_acutes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += E_ACUTE;
    return text;
}
const std::string E_ACUTES_98 = e_acutes(98);
const std::string E_ACUTES_6 = e_acutes(6) + ".txt";

// A name too long to show whole, whose end is shown from inside a 4-byte
// character: 600 "a", U+1F600, 499 "b".
const std::string CUT_IN_AN_EMOJI = std::string(600, 'a') + "\xf0\x9f\x98\x80" + std::string(499, 'b');
const std::string CUT_SHOWN = std::string(500, 'a') + "...";

const NameLineCase name_line_cases[] = {
    {"accented", CAFE, false, {CAFE, read_on_windows(CAFE, "caf├⌐.txt", "caf├®.txt")}, {"caf\x82.txt", ""}},
    {"accented_input", CAFE, true, {CAFE, read_on_windows(CAFE, "caf├⌐.txt", "caf├®.txt")}, {"caf\x82.txt", ""}},
    // "¥" is 0x9D in code page 437, where 850 has "Ø".
    {"other_in_code_page_850",
     "x\xc2\xa5.txt",
     false,
     {"x\xc2\xa5.txt", read_on_windows("x\xc2\xa5.txt", "x┬Ñ.txt", "x┬Ñ.txt")},
     {"x\x9d.txt", "quelp-encode: warning: x\x9d.txt: quelp on Windows reads it as 'x?.txt' in code page 850\n"}},
    // Messages show a name in the console's code page, as quelp does: "ö" is
    // 0x94 in code page 437, which has no "€".
    {"shown_in_the_console_code_page",
     "n\xc3\xb6\xe2\x82\xac.txt",
     true,
     {"n\xc3\xb6\xe2\x82\xac.txt", read_on_windows("n\xc3\xb6\xe2\x82\xac.txt", "n├╢Γé¼.txt", "n├ÂÔé¼.txt")},
     {"", "quelp-encode: n\x94?.txt: the name holds a character the OEM code page lacks\n"}},
    {"outside_oem_code_page",
     JAPAN,
     false,
     {JAPAN, read_on_windows(JAPAN, "µùÑµ£¼.txt", "µùÑµ£¼.txt")},
     {"", "quelp-encode: ??.txt: the name holds a character the OEM code page lacks\n"}},
    {"outside_oem_code_page_input",
     JAPAN,
     true,
     {JAPAN, read_on_windows(JAPAN, "µùÑµ£¼.txt", "µùÑµ£¼.txt")},
     {"", "quelp-encode: ??.txt: the name holds a character the OEM code page lacks\n"}},
    {"only_a_look_alike",
     A_MACRON,
     false,
     {A_MACRON, read_on_windows(A_MACRON, "─Çb.txt", "─Çb.txt")},
     {"", "quelp-encode: ?b.txt: the name holds a character the OEM code page lacks\n"}},
    // 196 bytes of UTF-8, 98 in the OEM code page.
    {"long_in_utf8_only",
     E_ACUTES_98,
     false,
     {"", "quelp-encode: " + E_ACUTES_98 + ": the name is longer than 98 bytes\n"},
     {std::string(98, '\x82'),
      "quelp-encode: warning: " + std::string(98, '\x82') + ": not an 8.3 name, which DOS needs\n"}},
    // A stem of 12 bytes of UTF-8, 6 in the OEM code page.
    {"8_3_in_oem_code_page_only",
     E_ACUTES_6,
     false,
     {E_ACUTES_6, "quelp-encode: warning: " + E_ACUTES_6 + ": not an 8.3 name, which DOS needs\n" +
                      read_on_windows(E_ACUTES_6, "├⌐├⌐├⌐├⌐├⌐├⌐.txt", "├®├®├®├®├®├®.txt")},
     {std::string(6, '\x82') + ".txt", ""}},
    // Windows takes the superscript digits ¹, ² and ³ in a device's name for
    // digits; only "²" is in code page 437.
    {"device_name_with_a_superscript_two",
     "COM\xc2\xb2",
     false,
     {"COM\xc2\xb2", "quelp-encode: warning: COM\xc2\xb2: Windows takes this name for a device\n" +
                         read_on_windows("COM\xc2\xb2", "COM┬▓", "COM┬▓")},
     {"COM\xfd", "quelp-encode: warning: COM\xfd: Windows takes this name for a device\n"}},
    {"device_name_with_a_superscript_three",
     "lpt\xc2\xb3.txt",
     false,
     {"lpt\xc2\xb3.txt", "quelp-encode: warning: lpt\xc2\xb3.txt: Windows takes this name for a device\n" +
                             read_on_windows("lpt\xc2\xb3.txt", "lpt┬│.txt", "lpt┬│.txt")},
     {"", "quelp-encode: lpt?.txt: the name holds a character the OEM code page lacks\n"}},
    // A shortened name's end begins at a whole character.
    {"too_long_to_show_whole_cut_in_a_4_byte_character",
     CUT_IN_AN_EMOJI,
     false,
     {"", "quelp-encode: " + CUT_SHOWN + CUT_IN_AN_EMOJI.substr(600) + ": the name is longer than 98 bytes\n"},
     {"", "quelp-encode: " + CUT_SHOWN + "?" + std::string(499, 'b') +
              ": the name holds a character the OEM code page lacks\n"}},
};

class EncodeNameLines : public testing::TestWithParam<NameLineCase> {};

TEST_P(EncodeNameLines, AreWrittenAsDosReadsThem) {
    const NameLineCase& c = GetParam();
    const NameLineCase::Expected& wanted = testing_windows_build() ? c.windows : c.posix;
    Outcome encoded = c.as_input ? run_encoder({"--lf", c.given}, {{c.given, DATA}})
                                 : run_encoder({"--lf", "-n", c.given, "in.bin"}, {{"in.bin", DATA}});
    EXPECT_EQ(encoded.err, as_written(wanted.err));
    if (wanted.line.empty()) {
        EXPECT_EQ(encoded.status, 1);
        EXPECT_EQ(encoded.out, "");
        return;
    }
    EXPECT_EQ(encoded.status, 0);
    ASSERT_EQ(encoded.out, wanted.line + "\nB6TQ\n");
    Outcome decoded = run_program({.args = {"in.txt"}, .files = {{"in.txt", encoded.out}}});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_TRUE(same_files(Folder{{"in.txt", encoded.out}, {c.given, DATA}}, decoded.left));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeNameLines, testing::ValuesIn(name_line_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
