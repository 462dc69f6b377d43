// quelp-encode end to end: what it writes, read back by the built quelp and
// by the plain model, is the input, or the input and exactly the zero bytes
// it announced; the text has the shape asked for; and every failure is
// reported as it should be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "model.h"
#include "run_program.h"
#include "same_bytes.h"

namespace {

std::string encoder_path() {
    const char* chosen = std::getenv("QUELP_ENCODE_PROGRAM");
    return chosen ? chosen : QUELP_ENCODE_PROGRAM;
}

// Standard input, where it is read, is a pipe: a stream, read once.
Outcome run_encoder(const std::vector<std::string>& args, const Folder& files, const std::string& input = "") {
    return run_program({.args = args,
                        .files = files,
                        .input = input,
                        .in = Stream::Pipe,
                        .program = encoder_path(),
                        .program_is_built = true});
}

// The note for `count` added zero bytes; `near_the_end` for a stream too
// long to be planned whole.
std::string gained(const std::string& source, int count, bool near_the_end = false) {
    if (count == 0) return "";
    std::string n = std::to_string(count);
    return "quelp-encode: " + source + ": decoded, it will be " + n +
           (count == 1 ? " byte longer, with 1 zero byte" : " bytes longer, with " + n + " zero bytes") +
           " added at its end: encoded text stands for whole groups of 3 bytes, and only zero bytes " +
           (near_the_end ? "near the stream's end can even out its length; it has too few there\n"
                         : "in the file can even out its length; it has too few\n");
}

// The note for --exact: `left` is what the run leaves in place of the text.
std::string not_exact(const std::string& source, const std::string& left, bool near_the_end = false) {
    std::string note = gained(source, 2, near_the_end);
    return note.replace(note.find(": decoded, it will"), 18, ": " + left + ": decoded, it would");
}

std::string bytes_of(unsigned seed, std::size_t size, unsigned zero_share) {
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < size) {
        if (random() % 100 < zero_share)
            bytes.append(std::min<std::size_t>(random() % 150 + 1, size - bytes.size()), '\0');
        else
            bytes += static_cast<char>(random() % 255 + 1);
    }
    return bytes;
}

struct Payload {
    std::string name;
    std::string bytes;
};

std::vector<Payload> payloads() {
    std::vector<Payload> all = {
        {"random", bytes_of(1, 4001, 0)},
        {"zero_rich", bytes_of(2, 4000, 30)},
        {"all_zeros", std::string(500, '\0')},
        {"zeros_at_start", std::string(2, '\0') + bytes_of(3, 101, 0)},
        {"zero_in_middle", bytes_of(4, 50, 0) + std::string(1, '\0') + bytes_of(5, 50, 0)},
        {"zero_at_end", bytes_of(6, 100, 0) + std::string(1, '\0')},
        {"zero_too_late", bytes_of(7, 98, 0) + std::string("\0A", 2)},
    };
    for (unsigned size = 0; size <= 10; ++size) all.push_back({"length_" + std::to_string(size), bytes_of(8, size, 0)});
    return all;
}

struct Shape {
    unsigned width;
    bool lf;
};

const Shape shapes[] = {{4, false}, {5, false}, {60, false}, {76, false}, {97, false}, {98, false},
                        {4, true},  {5, true},  {60, true},  {76, true},  {97, true},  {98, true}};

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
    EXPECT_EQ(encoded.err, as_written(gained("payload.bin", padding)));
    std::string wanted = payload.bytes + std::string(static_cast<std::size_t>(padding), '\0');

    std::string name_line = shape.lf ? "payload.bin\n" : "payload.bin\r\n";
    ASSERT_EQ(encoded.out.substr(0, name_line.size()), name_line);
    EXPECT_EQ(encoding::shape_fault(encoded.out.substr(name_line.size()), shape.width, !shape.lf), "");

    const auto* text = reinterpret_cast<const std::uint8_t*>(encoded.out.data());
    EXPECT_TRUE(same_bytes(wanted, model::decode(text, encoded.out.size(), 1)));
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
        EXPECT_EQ(encoded.err, as_written(gained("standard input", padding)));
        EXPECT_EQ(encoding::shape_fault(encoded.out.substr(7), 76, true), "");
        Outcome decoded = run_program({.args = {"in.txt", "out.bin"}, .files = {{"in.txt", encoded.out}}});
        EXPECT_TRUE(
            same_bytes(payload.bytes + std::string(static_cast<std::size_t>(padding), '\0'), decoded.left["out.bin"]));
    }
}

// Streams longer than what is held back: exact where zeros stand near the
// end; where the only zero stands far back, the zero bytes gained are
// announced, and said to come from the stream.
TEST(EncodeStream, LongStreamDecodesToWhatItAnnounces) {
    std::string zeros_near_end = bytes_of(9, 700000, 3) + "A";
    std::string zero_far_back = bytes_of(10, 99, 0) + '\0' + bytes_of(11, 600000, 0);  // exact as a file
    // The part encoded as it comes leaves the groups one byte out where the
    // held-back end begins; only planning from there makes the end exact.
    std::string residue_at_held_back_end = std::string(3, '\x01') + std::string(2, '\0') + std::string(200001, '\x01') +
                                           '\0' + std::string(100001, '\x01');
    struct Case {
        const std::string& payload;
        std::string err;
        std::size_t padding;
    };
    const Case cases[] = {
        {zeros_near_end, "", 0},
        {residue_at_held_back_end, "", 0},
        {zero_far_back, gained("standard input", 2, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("a stream of " + std::to_string(c.payload.size()) + " bytes");
        ASSERT_NE(c.payload.size() % 3, 0u);  // so that the groups need realigning
        Outcome encoded = run_encoder({"-n", "p.bin", "--lf", "-"}, {}, c.payload);
        EXPECT_EQ(encoded.status, 0);
        EXPECT_EQ(encoded.err, as_written(c.err));
        const auto* text = reinterpret_cast<const std::uint8_t*>(encoded.out.data());
        EXPECT_TRUE(same_bytes(c.payload + std::string(c.padding, '\0'), model::decode(text, encoded.out.size(), 1)));
    }
}

// A stream longer than what is held back has had text written before its
// end shows that the decoded file can't be exact: with --exact, an output
// file made for the run is left empty, and standard output has had the
// text of the bytes before the held-back end, and no more; the status says
// not to use it. A stream whose end can be exact is encoded as without it.
TEST(EncodeStream, ExactLongStreamLeavesNoTextToUse) {
    std::string zero_far_back = bytes_of(10, 99, 0) + '\0' + bytes_of(11, 600000, 0);
    std::string zeros_near_end = bytes_of(9, 700000, 3) + "A";
    // What was encoded as it came: all but the last block or more, in whole blocks.
    std::string encoded = std::to_string((zero_far_back.size() - READ_BLOCK) / READ_BLOCK * READ_BLOCK);

    Outcome to_file = run_encoder({"--exact", "-n", "p.bin", "-o", "out.txt"}, {}, zero_far_back);
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.err, as_written(not_exact("standard input", "out.txt left empty", true)));
    EXPECT_TRUE(same_files(Folder{{"out.txt", ""}}, to_file.left));

    Outcome freely = run_encoder({"-n", "p.bin"}, {}, zero_far_back);
    Outcome to_standard_output = run_encoder({"--exact", "-n", "p.bin"}, {}, zero_far_back);
    EXPECT_EQ(to_standard_output.status, 1);
    EXPECT_EQ(to_standard_output.err,
              as_written(not_exact("standard input",
                                   "standard output has had the text of its first " + encoded + " bytes only", true)));
    EXPECT_GT(to_standard_output.out.size(), 100000u);
    EXPECT_LT(to_standard_output.out.size(), freely.out.size());
    EXPECT_TRUE(same_bytes(freely.out.substr(0, to_standard_output.out.size()), to_standard_output.out));

    Outcome exact = run_encoder({"--exact", "-n", "p.bin", "-o", "out.txt"}, {}, zeros_near_end);
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.err, "");
    EXPECT_TRUE(same_bytes(run_encoder({"-n", "p.bin"}, {}, zeros_near_end).out, exact.left["out.txt"]));
}

// A file is planned from its end backwards as far as it takes: a zero byte
// that stands 600000 bytes before the end still realigns the groups.
TEST(EncodeFile, RealignsByAZeroFarBack) {
    std::string payload = bytes_of(10, 99, 0) + '\0' + bytes_of(11, 600000, 0);
    ASSERT_EQ(encoding::fewest_added_zeros(payload), 0);
    Outcome encoded = run_encoder({"far.bin"}, {{"far.bin", payload}});
    EXPECT_EQ(encoded.status, 0);
    EXPECT_EQ(encoded.err, "");
    const auto* text = reinterpret_cast<const std::uint8_t*>(encoded.out.data());
    EXPECT_TRUE(same_bytes(payload, model::decode(text, encoded.out.size(), 1)));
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
    const std::string tail = bytes_of(12, 600000, 0);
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

struct FailureCase {
    const char* name = "";
    std::vector<std::string> args{};
    Folder files{};
    std::string input{};
    // How the standard streams are given (see Run), and the files of the
    // folder they are given from or to instead.
    Stream stdin_as = Stream::File, stdout_as = Stream::File, stderr_as = Stream::File;
    std::string stdin_from{}, stdout_to{}, stderr_to{};
    long long stdin_skip = 0;                              // bytes of `stdin_from` read before the run
    bool stderr_appends = false, stderr_in_place = false;  // `stderr_to` as `2>>` or `2<>` give it
    long file_size_limit = 0;                              // as `ulimit -f` sets it, in bytes
    std::string out{}, err{};
    int status = 1;
    Folder left{};
    const char* posix_only = nullptr;  // why the case can't exist for a Windows build
    const char* root_only = nullptr;   // why the case can't exist but for root
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const std::string NAME_98(98, 'n');
const std::string NAME_99(99, 'n');

// "hello" as quelp-encode writes it, with the zero byte it gains.
const std::string HELLO_TEXT = "prog.bin\r\nJ6E\\K6l0\r\n";

// 3000 bytes 0xFF, and the text for them.
const std::string FF_3000(3000, '\xff');
std::string ff_3000_text() {
    std::string text = "big.bin\r\n";
    for (int group = 0; group < 1000; ++group) text += group % 19 == 18 || group == 999 ? "oooo\r\n" : "oooo";
    return text;
}
const std::string FF_3000_TEXT = ff_3000_text();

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
const std::string FAR_ZERO = bytes_of(13, 99, 0) + std::string(2, '\0') + bytes_of(14, 400000, 0);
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

const FailureCase failure_cases[] = {
    // Options.
    {.name = "unknown_short_option", .args = {"-x", "in.bin"}, .err = "quelp-encode: invalid option -- 'x'\n" + TRY},
    {.name = "unknown_long_option",
     .args = {"--wide", "in.bin"},
     .err = "quelp-encode: unrecognized option '--wide'\n" + TRY},
    {.name = "name_without_value",
     .args = {"in.bin", "-n"},
     .err = "quelp-encode: option requires an argument -- 'n'\n" + TRY},
    {.name = "long_width_without_value",
     .args = {"in.bin", "--width"},
     .err = "quelp-encode: option '--width' requires an argument\n" + TRY},
    {.name = "lf_with_value",
     .args = {"--lf=yes", "in.bin"},
     .err = "quelp-encode: option '--lf' doesn't allow an argument\n" + TRY},
    {.name = "two_files", .args = {"a.bin", "b.bin"}, .err = "quelp-encode: extra operand 'b.bin'\n" + TRY},
    {.name = "standard_input_without_name",
     .input = DATA,
     .err = "quelp-encode: a name line is needed when reading standard input: use -n NAME\n" + TRY},
    {.name = "dash_without_name",
     .args = {"-"},
     .input = DATA,
     .err = "quelp-encode: a name line is needed when reading standard input: use -n NAME\n" + TRY},

    // Widths.
    {.name = "width_3",
     .args = {"-w", "3", "in.bin"},
     .err = "quelp-encode: invalid width '3': it must be 4 to 98\n" + TRY},
    {.name = "width_99",
     .args = {"-w99", "in.bin"},
     .err = "quelp-encode: invalid width '99': it must be 4 to 98\n" + TRY},
    {.name = "width_0",
     .args = {"--width=0", "in.bin"},
     .err = "quelp-encode: invalid width '0': it must be 4 to 98\n" + TRY},
    {.name = "width_huge",
     .args = {"-w", "4294967376", "in.bin"},
     .err = "quelp-encode: invalid width '4294967376': it must be 4 to 98\n" + TRY},
    {.name = "width_negative",
     .args = {"-w", "-5", "in.bin"},
     .err = "quelp-encode: invalid width '-5': it must be 4 to 98\n" + TRY},
    {.name = "width_not_a_number",
     .args = {"-w", "7x", "in.bin"},
     .err = "quelp-encode: invalid width '7x': it must be 4 to 98\n" + TRY},
    {.name = "width_empty",
     .args = {"--width=", "in.bin"},
     .err = "quelp-encode: invalid width '': it must be 4 to 98\n" + TRY},

    // Names quelp could not deliver as they are.
    {.name = "empty_name",
     .args = {"-n", "", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: '': the name is empty\n",
     .left = {{"in.bin", DATA}}},
    {.name = "name_with_slash",
     .args = {"-n", "dir/x.bin", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: dir/x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n",
     .left = {{"in.bin", DATA}}},
    {.name = "name_with_backslash",
     .args = {"-n", "dir\\x.bin", "-"},
     .input = DATA,
     .err = "quelp-encode: dir\\x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n"},
    {.name = "name_with_drive",
     .args = {"-n", "c:x.bin", "-"},
     .input = DATA,
     .err = "quelp-encode: c:x.bin: quelp drops a name's part up to a '/', '\\' or ':'\n"},
    {.name = "name_with_control_byte",
     .args = {"-n", "x\x1b[2J.bin", "-"},
     .input = DATA,
     .err = "quelp-encode: x?[2J.bin: the name holds a control character\n",
     .posix_only = "names are code-page text on Windows, not bytes"},
    {.name = "name_with_tab",
     .args = {"-n", "x\t.bin", "-"},
     .input = DATA,
     .err = "quelp-encode: x?.bin: the name holds a control character\n",
     .posix_only = "names are code-page text on Windows, not bytes"},
    {.name = "name_of_99_bytes",
     .args = {"-n", NAME_99, "-"},
     .input = DATA,
     .err = "quelp-encode: " + NAME_99 + ": the name is longer than 98 bytes\n"},
    {.name = "name_dot",
     .args = {"-n", ".", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: .: '.' and '..' name folders, never a file quelp can create\n",
     .left = {{"in.bin", DATA}}},
    {.name = "name_dot_dot",
     .args = {"-n", "..", "-"},
     .input = DATA,
     .err = "quelp-encode: ..: '.' and '..' name folders, never a file quelp can create\n"},

    // Names DOS could not create: a warning, and the run goes on.
    {.name = "name_of_98_bytes",
     .args = {"-n", NAME_98, "-"},
     .input = DATA,
     .out = NAME_98 + "\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: " + NAME_98 + ": not an 8.3 name, which DOS needs\n",
     .status = 0},
    {.name = "long_extension",
     .args = {"-n", "x.html", "-"},
     .input = DATA,
     .out = "x.html\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.html: not an 8.3 name, which DOS needs\n",
     .status = 0},
    {.name = "two_dots",
     .args = {"-n", "a.b.c", "-"},
     .input = DATA,
     .out = "a.b.c\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a.b.c: not an 8.3 name, which DOS needs\n",
     .status = 0},
    {.name = "refused_character",
     .args = {"-n", "a+b.bin", "-"},
     .input = DATA,
     .out = "a+b.bin\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a+b.bin: DOS refuses a character of this name\n",
     .status = 0},
    {.name = "blank_in_name",
     .args = {"-n", "a b.bin", "-"},
     .input = DATA,
     .out = "a b.bin\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: a b.bin: DOS refuses a character of this name\n",
     .status = 0},
    {.name = "device_name",
     .args = {"-n", "Con.txt", "-"},
     .input = DATA,
     .out = "Con.txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: Con.txt: DOS takes this name for a device\n"
            "quelp-encode: warning: Con.txt: Windows takes this name for a device\n",
     .status = 0},
    // Windows drops the blanks that end a stem before it judges it.
    {.name = "device_name_with_a_blank",
     .args = {"-n", "CON .txt", "-"},
     .input = DATA,
     .out = "CON .txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: CON .txt: DOS refuses a character of this name\n"
            "quelp-encode: warning: CON .txt: Windows takes this name for a device\n",
     .status = 0},
    // Bytes above 0x7F read as other characters in other code pages: "\xfb"
    // is "¹" in code page 850, where Windows takes COM¹ for COM1.
    {.name = "device_name_in_code_page_850",
     .args = {"-n", "COM\xfb", "-"},
     .input = DATA,
     .out = "COM\xfb\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: COM?: Windows takes this name for a device\n" +
            read_on_windows("COM?", "COM√", "COM¹"),
     .status = 0,
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    {.name = "name_read_as_a_no_break_space",
     .args = {"-n", "\xff\xfe", "-"},
     .input = DATA,
     .out = "\xff\xfe\r\n" + ENCODED_CRLF,
     .err = read_on_windows("??", "\u00a0■", "\u00a0■"),
     .status = 0,
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    // quelp on Windows would make another name, or none.
    {.name = "name_ending_in_a_dot",
     .args = {"-n", "x.", "-"},
     .input = DATA,
     .out = "x.\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.: not an 8.3 name, which DOS needs\n"
            "quelp-encode: warning: x.: quelp on Windows drops the dots and blanks that end a name\n",
     .status = 0},
    {.name = "name_ending_in_a_blank",
     .args = {"-n", "x.bin ", "-"},
     .input = DATA,
     .out = "x.bin \r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: x.bin : DOS refuses a character of this name\n"
            "quelp-encode: warning: x.bin : quelp on Windows drops the dots and blanks that end a name\n",
     .status = 0},
    {.name = "name_of_only_dots",
     .args = {"-n", "...", "-"},
     .input = DATA,
     .out = "...\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: ...: not an 8.3 name, which DOS needs\n"
            "quelp-encode: warning: ...: quelp on Windows can't create a name of only dots and blanks\n",
     .status = 0},
    {.name = "windows_device_name",
     .args = {"-n", "com7.txt", "-"},
     .input = DATA,
     .out = "com7.txt\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: com7.txt: Windows takes this name for a device\n",
     .status = 0},
    {.name = "plain_8_3_name",
     .args = {"-n", "PROG~1.EXE", "-"},
     .input = DATA,
     .out = "PROG~1.EXE\r\n" + ENCODED_CRLF,
     .status = 0},
    {.name = "name_from_file_path",
     .args = {"--lf", "sub/data.bin"},
     .files = {{"sub", "<dir>"}, {"sub/data.bin", DATA}},
     .out = "data.bin\nB6TQ\n",
     .status = 0,
     .left = {{"sub", "<dir>"}}},
    {.name = "name_given_for_file",
     .args = {"in.bin", "--name=out.bin"},
     .files = {{"in.bin", DATA}},
     .out = "out.bin\r\n" + ENCODED_CRLF,
     .status = 0,
     .left = {{"in.bin", DATA}}},

    // The input.
    {.name = "input_missing", .args = {"missing.bin"}, .err = "quelp-encode: missing.bin: cannot open for reading\n"},
    {.name = "input_named_empty", .args = {""}, .err = "quelp-encode: '': cannot open for reading\n"},
    {.name = "input_is_directory",
     .args = {"dir.bin", "-o", "out.txt"},
     .files = {{"dir.bin", "<dir>"}},
     .err = "quelp-encode: dir.bin: cannot open for reading\n",
     .left = {{"dir.bin", "<dir>"}}},
    {.name = "input_unreadable",
     .args = {"/proc/self/mem"},
     .out = "mem\r\n",
     .err = "quelp-encode: /proc/self/mem: read error\n",
     .posix_only = "Windows has no /proc"},
    // Standard input that is a regular file is planned as the file is, from
    // where it stands: the same text, exact where a stream would not be.
    {.name = "far_zero_file",
     .args = {"farzero"},
     .files = {{"farzero", FAR_ZERO}},
     .out = FAR_ZERO_TEXT,
     .status = 0,
     .left = {{"farzero", FAR_ZERO}}},
    {.name = "far_zero_file_as_standard_input",
     .args = {"-n", "farzero"},
     .files = {{"farzero", FAR_ZERO}},
     .stdin_from = "farzero",
     .out = FAR_ZERO_TEXT,
     .status = 0,
     .left = {{"farzero", FAR_ZERO}}},
    {.name = "far_zero_file_as_standard_input_exact",
     .args = {"--exact", "-o", "o.txt", "-n", "farzero"},
     .files = {{"farzero", FAR_ZERO}},
     .stdin_from = "farzero",
     .status = 0,
     .left = {{"farzero", FAR_ZERO}, {"o.txt", FAR_ZERO_TEXT}}},
    {.name = "far_zero_file_as_standard_input_part_read",
     .args = {"-n", "farzero", "-"},
     .files = {{"farzero", FAR_ZERO}},
     .stdin_from = "farzero",
     .stdin_skip = 3,
     .out = text_as_a_file("farzero", FAR_ZERO.substr(3)),
     .status = 0,
     .left = {{"farzero", FAR_ZERO}}},
    {.name = "file_as_standard_input_not_exact",
     .args = {"--exact", "-o", "out.txt", "-n", "x.bin"},
     .files = {{"in.bin", NOT_EXACT}},
     .stdin_from = "in.bin",
     .err = not_exact("standard input", "nothing written"),
     .left = {{"in.bin", NOT_EXACT}}},

    // The output.
    {.name = "output_full",
     .args = {"in.bin", "-o", "/dev/full"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: /dev/full: write error\n",
     .left = {{"in.bin", DATA}},
     .posix_only = "Windows has no /dev/full"},
    {.name = "output_is_input",
     .args = {"-o", "in.bin", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: in.bin: is the input file\n",
     .left = {{"in.bin", DATA}}},
    // A file past 4 GiB is known for the same file too (its size does not
    // fit a 32-bit file call).
    {.name = "output_is_input_past_4_gib",
     .args = {"-o", "big.bin", "big.bin"},
     .files = {{"big.bin", "<zeros:4294968833>end"}},
     .err = "quelp-encode: big.bin: is the input file\n",
     .left = {{"big.bin", "<size:4294968836>"}}},
    {.name = "output_is_input_by_link",
     .args = {"in.bin", "--output=alias.bin"},
     .files = {{"in.bin", DATA}, {"alias.bin", "<link:in.bin>"}},
     .err = "quelp-encode: alias.bin: is the input file\n",
     .left = {{"in.bin", DATA}, {"alias.bin", "<link:in.bin>"}},
     .posix_only = "Wine follows Unix symbolic links as if they were the files"},
    {.name = "standard_output_is_input",
     .args = {"/dev/stdout"},
     .err = "quelp-encode: standard output: is the input file\n",
     .posix_only = "Windows has no /dev/stdout"},
    {.name = "default_name_empty",
     .args = {"/dev/null/"},
     .err = "quelp-encode: /dev/null/: cannot open for reading\n",
     .posix_only = "Windows has no /dev/null"},
    {.name = "output_named_empty",
     .args = {"-o", "", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: '': cannot create\n",
     .left = {{"in.bin", DATA}}},
    // Being read-only is having no write bit at all; root may write the rest.
    {.name = "output_read_only",
     .args = {"-o", "out.txt", "in.bin"},
     .files = {{"in.bin", DATA}, {"out.txt", "<ro>old"}},
     .err = "quelp-encode: out.txt: cannot create\n",
     .left = {{"in.bin", DATA}, {"out.txt", "old"}}},
    {.name = "output_writable_by_its_group_only",
     .args = {"-o", "out.txt", "in.bin"},
     .files = {{"in.bin", DATA}, {"out.txt", "<mode:0464>old"}},
     .status = 0,
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}},
     .root_only = "only root may write a file whose owner has no write bit"},
    {.name = "output_in_missing_folder",
     .args = {"in.bin", "-o", "nodir/out.txt"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: nodir/out.txt: cannot create\n",
     .left = {{"in.bin", DATA}}},
    {.name = "output_dash_is_standard_output",
     .args = {"-o", "-", "in.bin"},
     .files = {{"in.bin", DATA}},
     .out = "in.bin\r\n" + ENCODED_CRLF,
     .status = 0,
     .left = {{"in.bin", DATA}}},
    {.name = "output_past_the_file_size_limit",
     .args = {"-o", "fs.txt", "big.bin"},
     .files = {{"big.bin", FF_3000}},
     .file_size_limit = 1024,
     .err = "quelp-encode: fs.txt: write error\n",
     .left = {{"big.bin", FF_3000}, {"fs.txt", FF_3000_TEXT.substr(0, 1024)}},
     .posix_only = "Windows has no file-size limit"},
    {.name = "output_written",
     .args = {"in.bin", "-oout.txt"},
     .files = {{"in.bin", DATA}},
     .status = 0,
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}}},

    // Every character of a name that must not reach a terminal as it is
    // shows as "?"; any other as it is.
    {.name = "c1_control_in_a_name",
     .args = {"missing\xc2\x9b"
              "2J.bin"},
     .err = "quelp-encode: missing?2J.bin: cannot open for reading\n"},
    {.name = "line_and_bidirectional_controls_in_a_name",
     .args = {"a\xc2\x85"
              "b\xe2\x80\xae"
              "c\xd8\x9c"
              "d\xe2\x80\x8e"
              "e\xe2\x81\xa6"
              "f\xe2\x80\xa8"
              ".bin"},
     .err = "quelp-encode: a?b?c?d?e?f?.bin: cannot open for reading\n"},
    {.name = "bytes_outside_utf8_in_a_name",
     .args = {"x\x9b\xe2\x80\xc3.\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80"},
     .err = "quelp-encode: x????.?????????: cannot open for reading\n",
     .posix_only = "names on Windows are UTF-16, which these bytes can't come from"},
    {.name = "accented_name_shown_as_it_is",
     .args = {"-n", "caf\xc3\xa9-\xe6\x97\xa5.html", "-"},
     .input = DATA,
     .out = "caf\xc3\xa9-\xe6\x97\xa5.html\r\n" + ENCODED_CRLF,
     .err = "quelp-encode: warning: caf\xc3\xa9-\xe6\x97\xa5.html: not an 8.3 name, which DOS needs\n" +
            read_on_windows("caf\xc3\xa9-\xe6\x97\xa5.html", "caf├⌐-µùÑ.html", "caf├®-µùÑ.html"),
     .status = 0,
     .posix_only = "names are written in the OEM code page on Windows"},
    {.name = "name_too_long_to_show_whole",
     .args = {"-n", LONG_NAME, "-"},
     .input = DATA,
     .err = "quelp-encode: " + LONG_NAME.substr(0, 501) + "..." + LONG_NAME.substr(LONG_NAME.size() - 501) +
            ": the name is longer than 98 bytes\n",
     .posix_only = "Windows shows a name in the console's code page (EncodeNameLines has a shortened name there)"},
    {.name = "unknown_option_too_long_to_show_whole",
     .args = {"--" + std::string(9000, 'x') + "=1"},
     .err =
         "quelp-encode: unrecognized option '--" + std::string(498, 'x') + "..." + std::string(500, 'x') + "'\n" + TRY},

    // No message goes into the text or into the input, whichever way
    // standard error shares them; the text and the input stay byte for
    // byte what they would be, and the exit status still tells.
    {.name = "warning_with_standard_error_shared_with_the_text",
     .args = {"longername.bin"},
     .files = {{"longername.bin", DATA}},
     .stderr_as = Stream::Shared,
     .stdout_to = "l.txt",
     .status = 0,
     .left = {{"longername.bin", DATA}, {"l.txt", "longername.bin\r\n" + ENCODED_CRLF}}},
    {.name = "note_with_standard_error_shared_with_the_text",
     .args = {"prog.bin"},
     .files = {{"prog.bin", "hello"}},
     .stderr_as = Stream::Shared,
     .stdout_to = "prog.txt",
     .status = 0,
     .left = {{"prog.bin", "hello"}, {"prog.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_shared_with_a_pipe_of_the_text",
     .args = {"prog.bin"},
     .files = {{"prog.bin", "hello"}},
     .stdout_as = Stream::Pipe,
     .stderr_as = Stream::Shared,
     .out = HELLO_TEXT,
     .status = 0,
     .left = {{"prog.bin", "hello"}}},
    {.name = "note_with_standard_error_the_output_file",
     .args = {"-o", "p.txt", "prog.bin"},
     .files = {{"prog.bin", "hello"}},
     .stderr_to = "p.txt",
     .status = 0,
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_over_the_output_file",
     .args = {"-o", "p.txt", "prog.bin"},
     .files = {{"prog.bin", "hello"}, {"p.txt", "old text"}},
     .stderr_to = "p.txt",
     .stderr_in_place = true,
     .status = 0,
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}}},
    {.name = "note_with_standard_error_appending_to_the_input",
     .args = {"-o", "e.txt", "f"},
     .files = {{"f", "hello"}},
     .stderr_to = "f",
     .stderr_appends = true,
     .status = 0,
     .left = {{"f", "hello"}, {"e.txt", "f\r\n" + HELLO_TEXT.substr(HELLO_TEXT.find('\n') + 1)}}},
    {.name = "note_with_standard_error_over_the_input",
     .args = {"-o", "e.txt", "f"},
     .files = {{"f", "hello"}},
     .stderr_to = "f",
     .stderr_in_place = true,
     .status = 0,
     .left = {{"f", "hello"}, {"e.txt", "f\r\n" + HELLO_TEXT.substr(HELLO_TEXT.find('\n') + 1)}}},
    {.name = "note_with_standard_error_appending_to_standard_input",
     .args = {"-n", "prog.bin"},
     .files = {{"f", "hello"}},
     .stdin_from = "f",
     .stderr_to = "f",
     .stderr_appends = true,
     .out = HELLO_TEXT,
     .status = 0,
     .left = {{"f", "hello"}}},
    {.name = "usage_error_with_standard_error_appending_to_the_input",
     .args = {"-w", "2", "f"},
     .files = {{"f", "hello"}},
     .stderr_to = "f",
     .stderr_appends = true,
     .left = {{"f", "hello"}}},
    {.name = "usage_error_with_standard_error_over_the_input_named_in_an_option",
     .args = {"--bogus", "--output=o.txt", "-nx.bin", "f"},
     .files = {{"f", "hello"}, {"o.txt", "old"}},
     .stderr_to = "o.txt",
     .stderr_in_place = true,
     .left = {{"f", "hello"}, {"o.txt", "old"}}},
    {.name = "usage_error_with_standard_error_shared_with_the_text",
     .args = {"-w", "2", "prog.bin"},
     .files = {{"prog.bin", "hello"}},
     .stderr_as = Stream::Shared,
     .stdout_to = "prog.txt",
     .left = {{"prog.bin", "hello"}, {"prog.txt", ""}}},
    {.name = "failure_with_standard_error_appending_to_the_input",
     .args = {"-n", ".", "f"},
     .files = {{"f", "hello"}},
     .stderr_to = "f",
     .stderr_appends = true,
     .left = {{"f", "hello"}}},
    {.name = "write_error_with_standard_error_appending_to_the_input",
     .args = {"-o", "/dev/full", "f"},
     .files = {{"f", "hello"}},
     .stderr_to = "f",
     .stderr_appends = true,
     .left = {{"f", "hello"}},
     .posix_only = "Windows has no /dev/full"},
    {.name = "note_with_standard_error_the_output_named_as_standard_output",
     .args = {"-o", "/dev/stdout", "prog.bin"},
     .files = {{"prog.bin", "hello"}},
     .stderr_as = Stream::Shared,
     .stdout_to = "p.txt",
     .status = 0,
     .left = {{"prog.bin", "hello"}, {"p.txt", HELLO_TEXT}},
     .posix_only = "Windows has no /dev/stdout"},

    // --exact: the same bytes back, or status 1 and nothing written where
    // that is known before writing. Four bytes without a zero can't be exact.
    {.name = "exact_file_not_exact",
     .args = {"--exact", "-o", "out.txt", "in.bin"},
     .files = {{"in.bin", NOT_EXACT}},
     .err = not_exact("in.bin", "nothing written"),
     .left = {{"in.bin", NOT_EXACT}}},
    {.name = "exact_file_not_exact_keeps_an_old_output",
     .args = {"in.bin", "--exact", "--output=out.txt"},
     .files = {{"in.bin", NOT_EXACT}, {"out.txt", "old text"}},
     .err = not_exact("in.bin", "nothing written"),
     .left = {{"in.bin", NOT_EXACT}, {"out.txt", "old text"}}},
    {.name = "exact_file_not_exact_to_standard_output",
     .args = {"--ex", "in.bin"},
     .files = {{"in.bin", NOT_EXACT}},
     .err = not_exact("in.bin", "nothing written"),
     .left = {{"in.bin", NOT_EXACT}}},
    {.name = "exact_file_exact",
     .args = {"--exact", "-o", "out.txt", "in.bin"},
     .files = {{"in.bin", DATA}},
     .status = 0,
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}}},
    {.name = "exact_file_realigned_by_a_zero",
     .args = {"--exact", "--lf", "in.bin"},
     .files = {{"in.bin", std::string("ABC\0", 4)}},
     .out = "in.bin\n@D93~1\n",
     .status = 0,
     .left = {{"in.bin", std::string("ABC\0", 4)}}},
    {.name = "exact_empty_file",
     .args = {"--exact", "empty.bin"},
     .files = {{"empty.bin", ""}},
     .out = "empty.bin\r\n",
     .status = 0,
     .left = {{"empty.bin", ""}}},
    {.name = "exact_output_is_input",
     .args = {"--exact", "-o", "in.bin", "in.bin"},
     .files = {{"in.bin", DATA}},
     .err = "quelp-encode: in.bin: is the input file\n",
     .left = {{"in.bin", DATA}}},
    {.name = "exact_stream_not_exact",
     .args = {"--exact", "-n", "x.bin", "-o", "out.txt"},
     .input = NOT_EXACT,
     .stdin_as = Stream::Pipe,
     .err = not_exact("standard input", "nothing written")},
    {.name = "exact_stream_not_exact_to_standard_output",
     .args = {"--exact", "-n", "x.bin", "-"},
     .input = NOT_EXACT,
     .stdin_as = Stream::Pipe,
     .err = not_exact("standard input", "nothing written")},
    {.name = "exact_stream_exact",
     .args = {"-n", "x.bin", "--exact", "-o", "out.txt"},
     .input = DATA,
     .status = 0,
     .left = {{"out.txt", "x.bin\r\n" + ENCODED_CRLF}}},
};

class EncodeFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(EncodeFailures, AreReported) {
    const FailureCase& c = GetParam();
    if (testing_windows_build() && c.posix_only) GTEST_SKIP() << c.posix_only;
    if (c.root_only && geteuid() != 0) GTEST_SKIP() << c.root_only;
    Outcome outcome = run_program({.args = c.args,
                                   .files = c.files,
                                   .input = c.input,
                                   .in = c.stdin_as,
                                   .out = c.stdout_as,
                                   .err = c.stderr_as,
                                   .in_from = c.stdin_from,
                                   .in_skip = c.stdin_skip,
                                   .out_to = c.stdout_to,
                                   .err_to = c.stderr_to,
                                   .err_appends = c.stderr_appends,
                                   .err_in_place = c.stderr_in_place,
                                   .file_size_limit = c.file_size_limit,
                                   .program = encoder_path(),
                                   .program_is_built = true});
    EXPECT_EQ(outcome.harness_failure, "") << "the harness failed, apart from the program";
    EXPECT_TRUE(same_bytes(c.out, outcome.out));
    EXPECT_EQ(outcome.err, as_written(c.err));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(same_files(c.left, outcome.left));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeFailures, testing::ValuesIn(failure_cases),
                         [](const auto& test) { return std::string(test.param.name); });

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

// A closed standard stream is not an empty one: the text would be lost
// unseen, or nothing encoded as if it were the input.
TEST(EncodeClosedStreams, AreFailures) {
    if (testing_windows_build()) GTEST_SKIP() << "Wine itself fails to start with a closed standard stream";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Stream in, out;
        std::string err;
    };
    const Case cases[] = {
        {"output", {"in.bin"}, Stream::File, Stream::Closed, "quelp-encode: standard output: write error\n"},
        {"output_named",
         {"-o", "/dev/stdout", "in.bin"},
         Stream::File,
         Stream::Closed,
         "quelp-encode: /dev/stdout: write error\n"},
        {"help", {"--help"}, Stream::File, Stream::Closed, "quelp-encode: standard output: write error\n"},
        {"input",
         {"-n", "X.BIN", "-o", "out.txt"},
         Stream::Closed,
         Stream::File,
         "quelp-encode: standard input: read error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run_program({.args = c.args,
                                       .files = {{"in.bin", "abc"}},
                                       .in = c.in,
                                       .out = c.out,
                                       .program = encoder_path(),
                                       .program_is_built = true});
        EXPECT_EQ(outcome.harness_failure, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.left.count("out.txt") ? outcome.left["out.txt"] : "", "");
    }
}

// The help and the version never go into the files the command line names
// as the input or the output: standard error takes them instead, and where
// that is one of those files too, they are dropped.
TEST(EncodeHelp, StaysOutOfTheNamedFiles) {
    const std::string USAGE = "Usage: quelp-encode [OPTION]... [FILE]\n";
    const std::string KEPT = "kept bytes";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string stdin_from, stdout_to;
        Stream err;
        std::string out, err_start;
    };
    const Case cases[] = {
        {"help_appended_to_the_input", {"--help", "in.bin"}, "", "in.bin", Stream::File, "", USAGE},
        {"version_appended_to_the_output",
         {"--version", "-o", "in.bin", "x.bin"},
         "",
         "in.bin",
         Stream::File,
         "",
         "quelp-encode (quelp) "},
        {"help_appended_to_standard_input", {"-n", "x", "--help"}, "in.bin", "in.bin", Stream::File, "", USAGE},
        {"help_with_both_streams_the_input", {"--help", "in.bin"}, "", "in.bin", Stream::Shared, "", ""},
        {"help_before_a_mistake", {"--help", "-x", "in.bin", "extra"}, "", "", Stream::File, USAGE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run_program({.args = c.args,
                                       .files = {{"in.bin", KEPT}},
                                       .err = c.err,
                                       .in_from = c.stdin_from,
                                       .out_to = c.stdout_to,
                                       .out_appends = true,
                                       .program = encoder_path(),
                                       .program_is_built = true});
        EXPECT_EQ(outcome.harness_failure, "");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(same_files(Folder{{"in.bin", KEPT}}, outcome.left));
        EXPECT_EQ(outcome.out.substr(0, as_written(c.out).size()), as_written(c.out));
        EXPECT_EQ(outcome.out.empty(), c.out.empty());
        EXPECT_EQ(outcome.err.substr(0, as_written(c.err_start).size()), as_written(c.err_start));
        EXPECT_EQ(outcome.err.empty(), c.err_start.empty());
    }
}

TEST(EncodeHelp, HelpAndVersionGoToStandardOutput) {
    Outcome help = run_encoder({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(as_written("Usage: quelp-encode [OPTION]... [FILE]\n"), 0), 0u);
    Outcome version = run_encoder({"--vers"}, {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, as_written("quelp-encode (quelp) " QUELP_VERSION "\n"));
}

}  // namespace
