// The text line reader, byte by byte: CR dropping, the 0x1A end, pieces of
// long lines, and the end reported for good.
#include "decode/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scratch.h"

namespace {

using Pieces = std::vector<std::string>;

// Reads the stream to its end, checking that every piece is zero-terminated
// and that the end, once reported, stays reported with the empty text.
// The next piece, with each block the reader asks for read from `file`.
std::size_t next_piece(InputStream* in, FileHandle file, char* line) {
    std::size_t stored = 0;
    while (!read_piece(in, line, &stored)) input_got(in, file_read(file, input_block(in), INPUT_BLOCK));
    return stored;
}

Pieces read_all(InputStream* in, FileHandle file) {
    Pieces pieces;
    char line[PIECE_SIZE];
    std::size_t stored;
    while ((stored = next_piece(in, file, line)) > 0) {
        EXPECT_LE(stored, PIECE_CHARS);
        EXPECT_EQ(line[stored], '\0');
        pieces.emplace_back(line, stored);
    }
    for (int again = 0; again < 3; ++again) {
        std::memset(line, 'x', sizeof line);
        EXPECT_EQ(next_piece(in, file, line), 0u);
        EXPECT_EQ(line[0], '\0');
    }
    return pieces;
}

Pieces pieces_of(const std::string& bytes) {
    ScratchDir dir;
    write_file(dir.path / "in.txt", bytes);
    FileHandle file = file_open_read((dir.path / "in.txt").c_str());
    EXPECT_NE(file, NO_FILE);
    InputStream in;
    input_start(&in);
    Pieces pieces = read_all(&in, file);
    EXPECT_FALSE(in.failed);
    file_close(file);
    return pieces;
}

std::string chars(std::size_t count, char c = 'a') { return std::string(count, c); }

struct ReaderCase {
    const char* name;
    std::string bytes;
    Pieces expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

const std::string CR_RUN(1100, '\r');  // spans two block boundaries from offset 1

const ReaderCase reader_cases[] = {
    {"lf_line_ends", "ab\ncd\n", {"ab\n", "cd\n"}},
    {"crlf_line_ends", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
    {"cr_inside_line_joins", "a\rb\r\r\rc\n", {"abc\n"}},
    {"lone_cr_ends_nothing", "ab\rcd", {"abcd"}},
    {"only_cr_bytes", CR_RUN, {}},
    {"cr_run_across_blocks", "x" + CR_RUN + "y\n", {"xy\n"}},
    {"cr_take_no_room", chars(98) + "\r\r\r\n", {chars(98) + "\n"}},
    {"line_of_98", chars(98) + "\r\n", {chars(98) + "\n"}},
    {"line_of_99", chars(99) + "\n", {chars(99), "\n"}},
    {"line_of_100", chars(100) + "\n", {chars(99), "a\n"}},
    {"line_of_250", chars(250) + "\n", {chars(99), chars(99), chars(52) + "\n"}},
    {"line_across_blocks",
     chars(500) + "\n" + chars(20, 'b') + "\n",
     {chars(99), chars(99), chars(99), chars(99), chars(99), chars(5) + "\n", chars(20, 'b') + "\n"}},
    {"last_line_without_lf", "ab\ncd", {"ab\n", "cd"}},
    {"empty_file", "", {}},
    {"first_byte_1a",
     "\x1a"
     "ab\n",
     {}},
    {"1a_mid_line",
     "ab\x1a"
     "cd\nef\n",
     {"ab"}},
    {"trailing_1a_run", "ab\n\x1a\x1a\x1a", {"ab\n"}},
    {"anything_after_1a",
     std::string("ab\n\x1a\0\n\xff"
                 "cd\n",
                 10),
     {"ab\n"}},
    {"1a_after_block_boundary",
     chars(600) + "\x1a" + "zz\n",
     {chars(99), chars(99), chars(99), chars(99), chars(99), chars(99), chars(6)}},
    {"zero_byte_inside_line", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    {"zero_byte_first_is_a_line", std::string("\0\n", 2), {std::string("\0\n", 2)}},
    {"byte_ff_is_a_character", "\xff\xfe\x80\n", {"\xff\xfe\x80\n"}},
};

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, DeliversPieces) { EXPECT_EQ(pieces_of(GetParam().bytes), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Bytes, ReaderTable, testing::ValuesIn(reader_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LineReader, FailedReadEndsInputAndIsReported) {
    ScratchDir dir;
    std::string name = (dir.path / "write-only").string();
    bool taken = false;
    FileHandle write_only = file_create_new(name.c_str(), &taken);
    ASSERT_NE(write_only, NO_FILE);
    InputStream in;
    input_start(&in);
    EXPECT_EQ(read_all(&in, write_only), Pieces{});
    EXPECT_TRUE(in.failed);
    file_close(write_only);
}

// After a 0x1A the reader asks the system for nothing more: the pipe below
// would answer a further read with a failure.
TEST(LineReader, NoSystemReadAfterTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(write(ends[1],
                    "ab\x1a"
                    "cd\n",
                    6),
              6);
    InputStream in;
    input_start(&in);
    EXPECT_EQ(read_all(&in, ends[0]), Pieces{"ab"});
    EXPECT_FALSE(in.failed);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
