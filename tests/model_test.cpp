// The decoder against the plain model of the format (the one the fuzz
// targets use), on every build: over the fuzz seeds, and over generated
// files of every line width from 0 to 200, LF and CR LF, laid so that a
// block of the input ends at each place in and around a line's end, and
// read in reads of every size.
#include "model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode_helpers.h"
#include "same_bytes.h"
#include "scratch.h"

namespace {

// Decodes `data` with reads that each bring the next of `chunks` bytes in
// turn (or what is left), as a pipe's reads may: the reads come short, and
// a line's bytes are carried over after reads of every size.
std::string decoded_through_short_reads(const std::string& data, const std::vector<std::size_t>& chunks) {
    auto decoding = std::make_unique<Decoding>();
    decoding_start_at_data(decoding.get());
    std::string bytes;
    std::size_t at = 0, turn = 0;
    bool written = carry_decoding(
        decoding.get(),
        [&](unsigned char* into, std::size_t size) {
            std::size_t count = std::min({chunks[turn++ % chunks.size()], size, data.size() - at});
            std::copy_n(data.data() + at, count, into);
            at += count;
            return static_cast<long>(count);
        },
        [&](const unsigned char* from, std::size_t size) {
            bytes.append(reinterpret_cast<const char*>(from), size);
            return true;
        });
    EXPECT_TRUE(written && !decoding_failed(decoding.get()));
    return bytes;
}

TEST(Model, AgreesOnTheFuzzSeeds) {
    std::size_t seeds = 0;
    for (const auto& entry : fs::directory_iterator(QUELP_FUZZ_SEEDS)) {
        std::string data = read_file(entry.path());
        EXPECT_TRUE(same_bytes(model::decode(data), decoded(data))) << entry.path().filename();
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

enum class Content { Groups, ZeroRuns, AnyBytes };

// One line of `width` characters, without its line end. Groups of "0" to
// "o"; or those with zero runs among them; or any bytes at all, CR, 0x1A
// and zero bytes now and then included. An odd width leaves a short last
// token.
std::string line_of(std::size_t width, Content content, std::mt19937* random) {
    std::string line;
    while (line.size() < width) {
        unsigned draw = static_cast<unsigned>((*random)());
        if (content == Content::AnyBytes) {
            unsigned char byte = static_cast<unsigned char>(draw >> 8);
            bool rare = byte == '\r' || byte == 0x1A || byte == '\n' || byte == '\0';
            if (rare && draw % 16 != 0) byte = static_cast<unsigned char>('0' + draw % 64);
            line += static_cast<char>(byte);
        } else if (content == Content::ZeroRuns && draw % 4 == 0) {
            line += '~';
            line += static_cast<char>('0' + (draw >> 4) % 79);  // "~" itself included
        } else {
            for (int i = 0; i < 4; ++i) line += static_cast<char>('0' + (draw >> (6 * i)) % 64);
        }
    }
    line.resize(width);
    return line;
}

struct Shape {
    std::size_t width;
    const char* line_end;
    Content content;
};

// Files of lines of one width, led by a line that shifts them, so that the
// first block ends `before_end` bytes before the end of a line's LF: on
// the LF, between a CR and its LF, on the line's last characters.
TEST(Model, AgreesAroundBlockEndsForEveryWidth) {
    std::mt19937 random(9);
    for (std::size_t width = 0; width <= 200; ++width) {
        for (const char* line_end : {"\n", "\r\n"}) {
            for (Content content : {Content::Groups, Content::ZeroRuns, Content::AnyBytes}) {
                std::size_t line_size = width + std::char_traits<char>::length(line_end);
                for (std::size_t before_end = 0; before_end < 5; ++before_end) {
                    // The lines after the leading one start at `lead`.
                    std::size_t lead = (INPUT_BLOCK + before_end) % line_size;
                    if (lead == 0) lead = line_size;
                    std::string data = std::string(lead - 1, 'o') + "\n";
                    while (data.size() < 3 * INPUT_BLOCK) data += line_of(width, content, &random) + line_end;
                    SCOPED_TRACE("width " + std::to_string(width) + (line_end[0] == '\r' ? " CR LF" : " LF") +
                                 " content " + std::to_string(static_cast<int>(content)) + " block ends " +
                                 std::to_string(before_end) + " before a line's end");
                    ASSERT_TRUE(same_bytes(model::decode(data), decoded(data)));
                }
            }
        }
    }
}

// A plain line with one other byte in it, at every place: the bytes just
// outside "0" to "o", bytes with the top bit set, the controls and the
// zero byte, and the other bytes below a blank. The line's characters are
// taken many at a time, so the odd byte stands at each place in such a
// step, and in the last one, which may overlap the step before.
TEST(Model, AgreesWithOneOddByteAnywhereInAPlainLine) {
    const unsigned char odd_bytes[] = {'/', 'p', '~', ' ', 0x7F, 0x80, 0xAF, 0xEF, 0xFF, '\t', '\r', 0x1A, 0x00, 0x1F};
    std::mt19937 random(16);
    for (std::size_t width : {15u, 16u, 17u, 31u, 32u, 33u, 40u, 64u, 65u, 76u, 98u, 99u}) {
        for (const char* line_end : {"\n", "\r\n"}) {
            for (std::size_t at = 0; at < width; ++at) {
                for (unsigned char odd : odd_bytes) {
                    std::string line = line_of(width, Content::Groups, &random);
                    line[at] = static_cast<char>(odd);
                    std::string data = line + line_end + line_of(64, Content::Groups, &random) + line_end;
                    SCOPED_TRACE("width " + std::to_string(width) + (line_end[0] == '\r' ? " CR LF" : " LF") +
                                 " byte " + std::to_string(odd) + " at " + std::to_string(at));
                    ASSERT_TRUE(same_bytes(model::decode(data), decoded(data)));
                }
            }
        }
    }
}

// Reads of every size around the carry and the block: the bytes of a line
// are carried over after reads shorter than the carry, as long as it and
// longer, and after whole blocks.
TEST(Model, AgreesWhenReadsComeShort) {
    const std::vector<std::size_t> chunks = {1, 7, 100, 127, 128, 129, 255, 256, 300, 511, 512, 513, 5};
    std::mt19937 random(21);
    for (std::size_t width : {0u, 1u, 60u, 76u, 97u, 98u, 99u, 100u, 150u}) {
        for (const char* line_end : {"\n", "\r\n"}) {
            for (Content content : {Content::Groups, Content::ZeroRuns, Content::AnyBytes}) {
                std::string data;
                while (data.size() < 6 * INPUT_BLOCK) data += line_of(width, content, &random) + line_end;
                SCOPED_TRACE("width " + std::to_string(width) + (line_end[0] == '\r' ? " CR LF" : " LF") + " content " +
                             std::to_string(static_cast<int>(content)));
                ASSERT_TRUE(same_bytes(model::decode(data), decoded_through_short_reads(data, chunks)));
            }
        }
    }
}

}  // namespace
