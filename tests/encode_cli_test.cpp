// quelp-encode end to end: what it writes, read back by the built quelp and
// by the plain model, is the input, or the input and exactly the zero bytes
// it announced; the text has the shape asked for; and every failure is
// reported as it should be.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "model.h"
#include "run_program.h"

namespace {

std::string encoder_path() {
    const char* chosen = std::getenv("QUELP_ENCODE_PROGRAM");
    return chosen ? chosen : QUELP_ENCODE_PROGRAM;
}

Outcome run_encoder(const std::vector<std::string>& args, const Folder& files, const std::string& input = "") {
    return run_program(
        {.args = args, .files = files, .input = input, .program = encoder_path(), .program_is_built = true});
}

// Standard error as a Windows build writes it: each LF as CR LF. Its
// standard output carries the text as bytes, unchanged.
std::string as_written(const std::string& text) {
    if (!testing_windows_build()) return text;
    std::string written;
    for (char c : text) written += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return written;
}

std::string gained(const std::string& source, int count) {
    if (count == 0) return "";
    return "quelp-encode: " + source + ": the decoded file will end in " + std::to_string(count) +
           (count == 1 ? " zero byte" : " zero bytes") + " more: too few zero bytes to realign its last group\n";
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
    EXPECT_EQ(model::decode(text, encoded.out.size(), 1), wanted);
    Outcome decoded = run_program({.args = {"in.txt", "out.bin"}, .files = {{"in.txt", encoded.out}}});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.left["out.bin"], wanted);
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
        EXPECT_EQ(decoded.left["out.bin"], payload.bytes + std::string(static_cast<std::size_t>(padding), '\0'));
    }
}

// Streams longer than what is held back: exact where zeros stand near the
// end; where the only zero stands far back, the zero bytes gained are
// announced, and said to come from the stream.
TEST(EncodeStream, LongStreamDecodesToWhatItAnnounces) {
    std::string zeros_near_end = bytes_of(9, 700000, 3) + "A";
    std::string zero_far_back = bytes_of(10, 99, 0) + '\0' + bytes_of(11, 600000, 0);  // exact as a file
    struct Case {
        const std::string& payload;
        std::string err;
        std::size_t padding;
    };
    const Case cases[] = {
        {zeros_near_end, "", 0},
        {zero_far_back,
         "quelp-encode: standard input: the decoded file will end in 2 zero bytes more: too few zero bytes near the "
         "stream's end to realign its last group\n",
         2},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.payload.size() % 3, 0u);  // so that the groups need realigning
        Outcome encoded = run_encoder({"-n", "p.bin", "--lf", "-"}, {}, c.payload);
        EXPECT_EQ(encoded.status, 0);
        EXPECT_EQ(encoded.err, as_written(c.err));
        const auto* text = reinterpret_cast<const std::uint8_t*>(encoded.out.data());
        EXPECT_EQ(model::decode(text, encoded.out.size(), 1), c.payload + std::string(c.padding, '\0'));
    }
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
    EXPECT_EQ(model::decode(text, encoded.out.size(), 1), payload);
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

struct FailureCase {
    const char* name = "";
    std::vector<std::string> args{};
    Folder files{};
    std::string input{};
    std::string out{}, err{};
    int status = 1;
    Folder left{};
    const char* posix_only = nullptr;  // why the case can't exist for a Windows build
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const std::string NAME_98(98, 'n');
const std::string NAME_99(99, 'n');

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
     .err = "quelp-encode: the name is empty\n",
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
     .err = "quelp-encode: warning: Con.txt: DOS takes this name for a device\n",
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
    {.name = "output_written",
     .args = {"in.bin", "-oout.txt"},
     .files = {{"in.bin", DATA}},
     .status = 0,
     .left = {{"in.bin", DATA}, {"out.txt", "in.bin\r\n" + ENCODED_CRLF}}},
};

class EncodeFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(EncodeFailures, AreReported) {
    const FailureCase& c = GetParam();
    if (testing_windows_build() && c.posix_only) GTEST_SKIP() << c.posix_only;
    Outcome outcome = run_encoder(c.args, c.files, c.input);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, as_written(c.err));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.left, c.left);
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

const NameLineCase name_line_cases[] = {
    {"accented", CAFE, false, {CAFE, ""}, {"caf\x82.txt", ""}},
    {"accented_input", CAFE, true, {CAFE, ""}, {"caf\x82.txt", ""}},
    {"outside_oem_code_page",
     JAPAN,
     false,
     {JAPAN, ""},
     {"", "quelp-encode: " + JAPAN + ": the name holds a character the OEM code page lacks\n"}},
    {"outside_oem_code_page_input",
     JAPAN,
     true,
     {JAPAN, ""},
     {"", "quelp-encode: " + JAPAN + ": the name holds a character the OEM code page lacks\n"}},
    {"only_a_look_alike",
     A_MACRON,
     false,
     {A_MACRON, ""},
     {"", "quelp-encode: " + A_MACRON + ": the name holds a character the OEM code page lacks\n"}},
    // 196 bytes of UTF-8, 98 in the OEM code page.
    {"long_in_utf8_only",
     E_ACUTES_98,
     false,
     {"", "quelp-encode: " + E_ACUTES_98 + ": the name is longer than 98 bytes\n"},
     {std::string(98, '\x82'), "quelp-encode: warning: " + E_ACUTES_98 + ": not an 8.3 name, which DOS needs\n"}},
    // A stem of 12 bytes of UTF-8, 6 in the OEM code page.
    {"8_3_in_oem_code_page_only",
     E_ACUTES_6,
     false,
     {E_ACUTES_6, "quelp-encode: warning: " + E_ACUTES_6 + ": not an 8.3 name, which DOS needs\n"},
     {std::string(6, '\x82') + ".txt", ""}},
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
    EXPECT_EQ(decoded.left, (Folder{{"in.txt", encoded.out}, {c.given, DATA}}));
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

TEST(EncodeHelp, HelpAndVersionGoToStandardOutput) {
    Outcome help = run_encoder({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: quelp-encode [OPTION]... [FILE]\n", 0), 0u);
    Outcome version = run_encoder({"--vers"}, {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quelp-encode (quelp) ", 0), 0u);
}

}  // namespace
