// The encoder's core in memory: what it writes decodes, by the plain model
// of the format, to the payload and exactly the zero bytes it announces,
// and it announces none (or the fewest) wherever the format allows.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encode_helpers.h"
#include "model.h"
#include "payload.h"
#include "same_bytes.h"
#include "worked_cases.h"

namespace {

// Checks one encoding of `payload`: its shape, its room, and that it
// decodes to the payload and its announced zero bytes.
void expect_round_trip(const std::string& payload, const encoding::Encoded& encoded, unsigned width, bool crlf) {
    EXPECT_TRUE(encoded.room_kept);
    EXPECT_EQ(encoding::shape_fault(encoded.text, width, crlf), "");
    EXPECT_TRUE(same_bytes(payload + std::string(static_cast<std::size_t>(encoded.padding), '\0'),
                           model::decode(encoded.text)));
}

// The worked cases the decoder's tests share: the very text, with either
// line end, as a file planned in blocks of every size from one byte and as
// a stream, and the zero bytes added.
class WorkedEncoding : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedEncoding, WritesTheText) {
    const WorkedCase& c = GetParam();
    for (bool crlf : {false, true}) {
        std::string text = crlf ? with_crlf(c.text) : c.text;
        SCOPED_TRACE(crlf ? "with CR LF" : "with LF");
        for (std::size_t block : {1u, 2u, 3u, 4096u}) {
            encoding::Encoded file = encoding::encode_as_file(c.bytes, c.width, crlf, block);
            EXPECT_TRUE(same_bytes(text, file.text)) << "a file planned in blocks of " << block;
            EXPECT_EQ(file.padding, c.padding);
        }
        encoding::Encoded stream = encoding::encode_as_stream(c.bytes, c.width, crlf, 4096);
        EXPECT_TRUE(same_bytes(text, stream.text)) << "a stream";
        EXPECT_EQ(stream.padding, c.padding);
    }
}

INSTANTIATE_TEST_SUITE_P(Worked, WorkedEncoding, testing::ValuesIn(worked_cases),
                         [](const auto& test) { return std::string(test.param.name); });

std::string pattern(unsigned bits, unsigned size) {
    std::string payload;
    for (unsigned i = 0; i < size; ++i) payload += bits >> i & 1 ? '\0' : 'A';
    return payload;
}

// Every payload of up to 13 bytes of zeros and "A"s: the fewest zero bytes
// that any encoding must add are what the encoder adds, whatever the size
// of the blocks it is planned in.
TEST(Encoder, AddsTheFewestZeroBytesForEveryShortPayload) {
    for (unsigned size = 0; size <= 13; ++size) {
        for (unsigned bits = 0; bits < 1u << size; ++bits) {
            std::string payload = pattern(bits, size);
            SCOPED_TRACE(testing::Message() << "size " << size << ", zeros at bits " << bits);
            int fewest = encoding::fewest_added_zeros(payload);
            for (std::size_t block : {1u, 2u, 5u, 4096u}) {
                encoding::Encoded encoded = encoding::encode_as_file(payload, 76, true, block);
                EXPECT_EQ(encoded.padding, fewest) << "planned in blocks of " << block;
                expect_round_trip(payload, encoded, 76, true);
            }
        }
    }
}

// Cases worked by hand: where a run may begin, and how many zeros then
// realign the groups that follow.
TEST(Encoder, RealignsWithRunsWherePossible) {
    struct Case {
        std::string payload;
        int padding;
    };
    const Case cases[] = {
        {std::string("\0ABC\0AB", 7), 0},  // one of the two zeros in a run, the other in a group
        {std::string("AB\0C", 4), 2},      // the zero only completes a group: no run can begin there
        {std::string("A\0BC", 4), 2},      // the same, one byte earlier
        {std::string("ABC\0", 4), 0},      // a run of one at the end
        {std::string("\0A", 2), 1},        // both in one group, rather than a run and a group of "A"
        {std::string("\0\0\0\0A", 5), 0},  // four zeros realign anything
        {std::string(64, '\0') + "A", 0},  // so does a long run
        {std::string(200, '\0'), 0},       // zeros alone
        {"ABCD", 2},                       // no zero bytes at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "payload of " << c.payload.size() << " bytes");
        ASSERT_EQ(encoding::fewest_added_zeros(c.payload), c.padding);
        for (std::size_t block : {1u, 3u, 4096u}) {
            encoding::Encoded encoded = encoding::encode_as_file(c.payload, 76, false, block);
            EXPECT_EQ(encoded.padding, c.padding);
            expect_round_trip(c.payload, encoded, 76, false);
        }
    }
}

// Longer payloads, with runs from one zero to several hundred, planned and
// encoded across many block and piece seams, at the widths that matter.
TEST(Encoder, RoundTripsAcrossBlockAndPieceSeams) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string payload = random_payload(random, random() % 3000, static_cast<unsigned>(random() % 40));
        int fewest = encoding::fewest_added_zeros(payload);
        for (unsigned width : {4u, 5u, 60u, 97u, 98u}) {
            bool crlf = round % 2 == 0;
            SCOPED_TRACE(testing::Message() << "round " << round << ", width " << width);
            encoding::Encoded encoded =
                encoding::encode_as_file(payload, width, crlf, random() % 50 + 1, random() % 40 + 1);
            EXPECT_EQ(encoded.padding, fewest);
            expect_round_trip(payload, encoded, width, crlf);
        }
    }
}

// A stream is planned only over the bytes held back at its end: the text
// still decodes to the payload and the announced zeros, never fewer than
// the fewest possible, and exactly the fewest when all of it was held.
TEST(Encoder, StreamsDecodeToWhatTheyAnnounce) {
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        std::string payload = random_payload(random, random() % 2000, static_cast<unsigned>(random() % 20));
        std::size_t window = random() % 300 + 1;
        int fewest = encoding::fewest_added_zeros(payload);
        SCOPED_TRACE(testing::Message() << "round " << round << ", window " << window);
        encoding::Encoded encoded = encoding::encode_as_stream(payload, 76, true, window);
        EXPECT_GE(encoded.padding, fewest);
        // Held back: a block and up to one more, so all of a stream shorter
        // than two blocks.
        EXPECT_EQ(encoded.whole, payload.size() < 2 * window);
        if (encoded.whole) {
            EXPECT_EQ(encoded.padding, fewest);
        }
        expect_round_trip(payload, encoded, 76, true);
    }
}

// The hold-back rule at its edges: a stream is planned whole when it is
// shorter than two blocks, and otherwise from where its last one to two
// blocks begin.
TEST(Encoder, StreamsHoldBackOneToTwoBlocks) {
    std::mt19937 random(14);
    for (std::size_t block : {1u, 2u, 3u, 7u, 64u}) {
        for (std::size_t size : {2 * block - 1, 2 * block, 2 * block + 1, 3 * block - 1, 3 * block, 5 * block + 2}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", size " << size);
            std::string payload = random_payload(random, size, 20);
            encoding::Encoded encoded = encoding::encode_as_stream(payload, 76, true, block);
            EXPECT_EQ(encoded.whole, size < 2 * block);
            if (encoded.whole) {
                EXPECT_EQ(encoded.padding, encoding::fewest_added_zeros(payload));
            }
            expect_round_trip(payload, encoded, 76, true);
        }
    }
}

// Asked for an exact end, the encoding stops where it knows there is none:
// a file before any text, a stream before the text of what it held back;
// and it goes on to the end wherever there is one.
TEST(Encoder, ExactStopsBeforeTheTextItKnowsIsNotExact) {
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        std::string payload = random_payload(random, random() % 1500, static_cast<unsigned>(random() % 10));
        std::size_t block = random() % 200 + 1;
        int fewest = encoding::fewest_added_zeros(payload);
        SCOPED_TRACE(testing::Message() << "round " << round << ", block " << block);
        EncodingChoices choices;
        choices.block = block;
        choices.exact = true;
        encoding::Encoded file = encoding::encode_in_memory(payload, choices, true);
        EXPECT_EQ(file.stopped, fewest > 0);
        EXPECT_EQ(file.padding, fewest);
        if (file.stopped) {
            EXPECT_EQ(file.text, "");
        } else {
            EXPECT_EQ(file.text, encoding::encode_as_file(payload, 76, true, block).text);
        }

        encoding::Encoded stream = encoding::encode_in_memory(payload, choices, false);
        encoding::Encoded freely = encoding::encode_as_stream(payload, 76, true, block);
        EXPECT_EQ(stream.stopped, freely.padding > 0);
        EXPECT_EQ(stream.padding, freely.padding);
        if (!stream.stopped) {
            EXPECT_EQ(stream.text, freely.text);
        } else if (stream.whole) {
            EXPECT_EQ(stream.text, "");
        } else {
            // The text of the blocks encoded before the stream ended, and no more.
            EXPECT_FALSE(stream.text.empty());
            EXPECT_EQ(freely.text.compare(0, stream.text.size(), stream.text), 0);
            EXPECT_LT(stream.text.size(), freely.text.size());
        }
    }
}

// No call adds more text than the room the caller keeps, even where every
// byte costs the most: runs of one zero forced between lines of width 4.
TEST(Encoder, KeepsWithinItsRoom) {
    std::string payload;
    while (payload.size() < 3 * ENCODE_PIECE) payload += std::string("\0AB", 3);
    payload += std::string(5 * ENCODE_PIECE, '\0');
    for (unsigned width : {4u, 5u}) {
        encoding::Encoded encoded = encoding::encode_as_file(payload, width, true, 4096, ENCODE_PIECE);
        expect_round_trip(payload, encoded, width, true);
    }
}

}  // namespace
