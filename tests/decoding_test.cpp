// The decoding as its callers drive it, request by request: reads of every
// short size, failed reads, and the blocks it hands over, checked against
// the plain model and against the system calls a stream that writes each
// block the moment it fills would make.
#include "decode/decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "model.h"
#include "payload.h"

namespace {

// The bytes a text's data lines stand for, of its first `size` bytes up to
// the last LF among them: the lines a reader that has read that far has
// surely delivered.
std::string decoded_lines_within(const std::string& text, std::size_t size) {
    std::size_t lf = text.rfind('\n', size == 0 ? 0 : size - 1);
    if (size == 0 || lf == std::string::npos) return "";
    return model::decode(text.substr(0, lf + 1), 1);
}

// What a run through the requests did, and whether each request was as
// the decoding promises.
struct Recorded {
    std::string written;
    std::vector<std::size_t> writes;  // the size of each write
    bool failed = false;              // the decoding said a read failed
    int name_lines = 0;
    std::string name_line;
};

// Answers the decoding's requests for `text`, each read bringing at most
// the next of `reads` (taken in turn) bytes; with `fail_after`, the read
// after that many bytes fails. Checks each request on the way.
Recorded drive(const std::string& text, const std::vector<std::size_t>& reads, std::size_t fail_after = SIZE_MAX) {
    auto decoding = std::make_unique<Decoding>();
    decoding_start(decoding.get());
    Recorded recorded;
    std::size_t delivered = 0, turn = 0;
    bool ended = false;  // a read brought 0 bytes, failed, or brought the 0x1A
    for (;;) {
        DecodingRequest request = decoding_next(decoding.get());
        if (request.step == DecodingStep::End) break;
        if (request.step == DecodingStep::NameLine) {
            EXPECT_TRUE(recorded.writes.empty());
            ++recorded.name_lines;
            recorded.name_line = std::string(decoding->name_line, decoding->name_size);
            continue;
        }
        if (request.step == DecodingStep::Write) {
            EXPECT_GT(request.size, 0u);
            EXPECT_LE(request.size, OUTPUT_BLOCK);
            if (!recorded.writes.empty()) {
                EXPECT_EQ(recorded.writes.back(), OUTPUT_BLOCK) << "only the last is short";
            }
            recorded.writes.push_back(request.size);
            recorded.written.append(reinterpret_cast<const char*>(request.bytes), request.size);
            continue;
        }
        // A read: one block of the reader's, at its place, never after the
        // end; and every block the lines read so far filled was written
        // before it, as a stream that writes a block once full would have.
        EXPECT_FALSE(ended) << "a read after the end, at byte " << delivered;
        if (ended) break;
        EXPECT_EQ(request.size, INPUT_BLOCK);
        EXPECT_EQ(request.bytes, input_block(&decoding->in));
        std::size_t filled = decoded_lines_within(text, delivered).size() / OUTPUT_BLOCK * OUTPUT_BLOCK;
        EXPECT_GE(recorded.written.size(), filled) << "a block held back past a read, at byte " << delivered;
        if (delivered >= fail_after) {
            decoding_got(decoding.get(), -1);
            ended = true;
            continue;
        }
        std::size_t size =
            std::min({reads[turn++ % reads.size()], request.size, text.size() - delivered, fail_after - delivered});
        std::copy_n(text.data() + delivered, size, request.bytes);
        ended = size == 0 || std::find(text.data() + delivered, text.data() + delivered + size, '\x1a') !=
                                 text.data() + delivered + size;
        delivered += size;
        decoding_got(decoding.get(), static_cast<long>(size));
    }
    EXPECT_EQ(decoding_next(decoding.get()).step, DecodingStep::End) << "asked again, the end again";
    recorded.failed = decoding_failed(decoding.get());
    return recorded;
}

// The name line as quelp takes it: the first piece, less a UTF-8 byte
// order mark at the start.
std::string name_line_of(const std::string& text) {
    std::vector<std::string> pieces = model::pieces(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::string name = pieces.empty() ? "" : pieces[0];
    if (name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
    return name;
}

struct TextCase {
    const char* name;
    std::function<std::string()> text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The longest zero run a character can hold, as many as a piece holds:
// one line makes some 10 KB, the most the stream keeps room for.
std::string longest_runs(std::size_t count) {
    std::string line;
    for (std::size_t i = 0; i < count; ++i) line += "~\xff";
    return line;
}

const TextCase text_cases[] = {
    {"encoded_crlf",
     [] { return "prog.exe\r\n" + encoding::encode_as_file(random_payload(3, 6000, 3), 76, true).text; }},
    {"encoded_lf_98",
     [] { return "prog.exe\n" + encoding::encode_as_file(random_payload(4, 30000, 30), 98, false).text; }},
    {"lines_longer_than_a_piece",
     [] {
         return "x\n" + std::string(150, 'B') + "\n" + std::string(250, 'Q') + "\r\n" + std::string(99, 'T') + "\n";
     }},
    {"longest_runs_whole_and_in_pieces",
     [] { return "z\r\n" + longest_runs(49) + "\r\n" + longest_runs(49) + "\n" + longest_runs(120) + "\n~o\n"; }},
    {"end_of_text_in_the_middle",
     [] { return "e\n" + std::string(700, '0') + "\n" + std::string(40, 'B') + "\x1a" + std::string(600, 'Q'); }},
    {"lone_crs_and_zero_bytes", [] { return "c\r\rB6TQ\rB6\r\nB6TQ" + std::string(1, '\0') + "B6TQ\n\r\r\n"; }},
    {"byte_order_mark_and_no_last_lf", [] { return "\xEF\xBB\xBFname.bin\r\nB6TQB6TQ\r\nB6TQ~5"; }},
    {"name_line_alone_without_lf", [] { return std::string("only-a-name"); }},
    {"empty", [] { return std::string(); }},
    {"name_line_longer_than_a_piece", [] { return std::string(300, 'n') + "\nB6TQ\n"; }},
};

class DecodingRequests : public testing::TestWithParam<TextCase> {};

// Every read size from 1 byte to a whole block, then sizes in turn that
// put the block's seams anywhere: the same bytes, name line and writes.
TEST_P(DecodingRequests, GiveTheModelsBytesWhateverTheReads) {
    std::string text = GetParam().text();
    std::string wanted = model::decode(text, 1);
    std::vector<std::vector<std::size_t>> patterns;
    for (std::size_t size = 1; size <= INPUT_BLOCK; ++size) patterns.push_back({size});
    patterns.push_back({1, 7, 100, 127, 128, 129, 255, 256, 300, 511, 512, 5});
    for (const auto& reads : patterns) {
        SCOPED_TRACE("reads of " + std::to_string(reads[0]) + (reads.size() > 1 ? " and others" : ""));
        Recorded recorded = drive(text, reads);
        ASSERT_EQ(recorded.written, wanted);
        ASSERT_EQ(recorded.name_lines, 1);
        ASSERT_EQ(recorded.name_line, name_line_of(text));
        ASSERT_FALSE(recorded.failed);
        ASSERT_EQ(recorded.writes.size(), (wanted.size() + OUTPUT_BLOCK - 1) / OUTPUT_BLOCK);
    }
}

// A failed read ends the input there: what came before it is decoded, and
// nothing more is read.
TEST_P(DecodingRequests, EndAtAFailedRead) {
    std::string text = GetParam().text();
    for (std::size_t fail_after : {std::size_t{0}, std::size_t{5}, std::size_t{512}, std::size_t{1000}}) {
        if (fail_after > text.size()) continue;
        SCOPED_TRACE("failed after " + std::to_string(fail_after));
        Recorded recorded = drive(text, {INPUT_BLOCK}, fail_after);
        std::string before = text.substr(0, fail_after);
        EXPECT_EQ(recorded.failed, before.find('\x1a') == std::string::npos);
        EXPECT_EQ(recorded.written, model::decode(before, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DecodingRequests, testing::ValuesIn(text_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
