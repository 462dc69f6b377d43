// The line decoder: the worked cases the encoder's tests share, then the
// odd ones, which the encoder never writes: values outside 0 to 63, a
// token that runs past the text of its piece, lines cut and joined.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "decode/decoding.h"
#include "decode_helpers.h"
#include "same_bytes.h"
#include "scratch.h"
#include "worked_cases.h"

namespace {

std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

struct DecoderCase {
    const char* name;
    std::string data;
    std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DecoderCase& c, std::ostream* os) { *os << c.name; }

const DecoderCase decoder_cases[] = {
    // Text the encoder never writes: three zero bytes as a group, a run of
    // none, line ends of both kinds.
    {"group_all_zero", "0000\n", zeros(3)},
    {"zero_run_0", "~0\n", ""},
    {"tokens_back_to_back_line_ends_mixed", "B6TQ~3oooo\r\n~2B6TQ\n",
     from_hex("48 69 21 00 00 00 FF FF FF 00 00 48 69 21")},

    // Values outside 0 to 63.
    {"value_below_zero", "0/00\n", from_hex("00 F0 00")},
    {"value_64_first", "p000\n", zeros(3)},
    {"value_64_second", "0p00\n", from_hex("04 00 00")},

    // Lines and pieces with nothing to decode.
    {"only_lf", "\n\n", ""},
    {"piece_starting_with_zero_byte", std::string("\0B6TQ\n", 6), ""},

    // Zero runs with odd counts.
    {"count_below_0_takes_two", "~/B6TQ\n", from_hex("48 69 21")},
    {"count_tilde_is_78", "~~\n", zeros(78)},
    {"tilde_takes_lf_as_count", "B6TQ~\nB6TQ\n", from_hex("48 69 21 48 69 21")},
    {"tilde_takes_zero_byte_as_count", "B6TQ~", from_hex("48 69 21")},

    // Groups with odd characters.
    {"tilde_inside_group", "B~~~\n", from_hex("4C F3 CE")},
    {"blanks", "    \n", from_hex("BF FC F0")},
    {"bytes_above_7f", "\xff\xff\xff\xff\n", from_hex("48 23 8F")},

    // Groups that run past the text of their piece.
    {"group_takes_lf", "B6T\n", from_hex("48 69 DA")},
    {"group_takes_lf_not_its_cr", "B6T\r\n", from_hex("48 69 DA")},
    {"tilde_takes_lf_not_its_cr", "B6TQ~\r\nB6TQ\r\n", from_hex("48 69 21 48 69 21")},
    {"group_takes_lf_and_zero_not_cr", "oooo~5AB\r\n", from_hex("FF FF FF 00 00 00 00 00 45 17 50")},
    {"group_takes_lf_and_zero", "AB\n", from_hex("45 17 50")},
    {"group_takes_zero_at_end_of_file", "ABC", from_hex("45 24 90")},
    {"group_takes_bytes_after_zero", std::string("B6\0TQQQ\n", 8), from_hex("48 54 24")},
    {"zero_byte_ends_the_text", std::string("B6TQ\0B6TQ\n", 10), from_hex("48 69 21")},

    // Lines of plain groups, the bulk of real files, around the lengths
    // where a line stops being one piece.
    {"plain_line_of_104_comes_in_two_pieces", std::string(104, 'o') + "\n",
     std::string(72, '\xff') + from_hex("FF FF 90 FF FF FF FA 94 D0")},
    {"plain_line_cut_by_1a", "oooooooo\x1aoooo\n", std::string(6, '\xff')},
    {"plain_line_with_cr_inside", "oooo\roooo\r\n", std::string(6, '\xff')},
    // Five lines of 96 characters and CR LF, then a line of 21, so that the
    // first block ends between that line's CR and its LF.
    {"block_ends_between_cr_and_lf", repeat(std::string(96, 'o') + "\r\n", 5) + std::string(20, 'o') + "B\r\nB6TQ\r\n",
     std::string(5 * 72 + 15, '\xff') + from_hex("46 94 D0 48 69 21")},

    // Past the zero byte the read stored, bytes read as zero, whatever
    // earlier lines left in the buffer.
    {"past_zero_byte_is_zero", "B6TQB6TQB6TQ\nA\n", from_hex("48 69 21 48 69 21 48 69 21 42 94 D0")},
    {"group_at_end_of_99_char_piece", "~1" + std::string(96, '0') + "A00\n",
     zeros(1) + zeros(72) + from_hex("41 F4 D0 00 F7 50")},
};

class DecoderTable : public testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderTable, AppendsBytes) { EXPECT_TRUE(same_bytes(GetParam().expected, decoded(GetParam().data))); }

INSTANTIATE_TEST_SUITE_P(Lines, DecoderTable, testing::ValuesIn(decoder_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The worked cases, with either line end.
class WorkedDecoding : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedDecoding, GivesTheBytesAndTheZerosAdded) {
    const WorkedCase& c = GetParam();
    std::string wanted = c.bytes + zeros(static_cast<std::size_t>(c.padding));
    EXPECT_TRUE(same_bytes(wanted, decoded(c.text))) << "with LF";
    EXPECT_TRUE(same_bytes(wanted, decoded(with_crlf(c.text)))) << "with CR LF";
}

INSTANTIATE_TEST_SUITE_P(Worked, WorkedDecoding, testing::ValuesIn(worked_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LineDecoder, StopsWhenOutputFails) {
    ScratchDir dir;
    std::string input = (dir.path / "in.txt").string();
    write_file(input, std::string(4000, '~') + "\n");
    FileHandle in = file_open_read(input.c_str());
    ASSERT_NE(in, NO_FILE);
    FileHandle out = file_open_write("/dev/full", Links::Follow);
    ASSERT_NE(out, NO_FILE);
    auto decoding = std::make_unique<Decoding>();
    decoding_start_at_data(decoding.get());
    EXPECT_FALSE(carry_decoding_between(decoding.get(), in, out));
    EXPECT_FALSE(decoding->in.ended);  // gave up early: the rest of the input was never read
    file_close(out);
    file_close(in);
}

}  // namespace

namespace {

// After a 0x1A nothing more is read from the file, also where a plain line
// runs up to it: the pipe below would answer a further read with a failure.
TEST(LineDecoder, NoSystemReadAfterTheEnd) {
    ScratchDir dir;
    std::string output = (dir.path / "out.bin").string();
    for (std::string end : {"B6TQB6TQ\x1a", "B6TQB6TQB6\x1a", "B6TQB6TQ\r\x1a", "\x1a"}) {
        std::string data = "B6TQB6TQ\r\n" + end;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
        ASSERT_EQ(write(ends[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
        FileHandle out = file_open_write(output.c_str(), Links::Refuse);
        auto decoding = std::make_unique<Decoding>();
        decoding_start_at_data(decoding.get());
        EXPECT_TRUE(carry_decoding_between(decoding.get(), ends[0], out));
        EXPECT_FALSE(decoding_failed(decoding.get())) << data;
        file_close(out);
        unlink(output.c_str());
        close(ends[0]);
        close(ends[1]);
    }
}

}  // namespace
