// The repair's core in memory: each damage of the table, undone, gives a
// text of the shape an encoder writes that the plain model decodes to the
// payload; the damage it can't undo names its line; and what it writes, or
// finds, is the same with the seams between reads anywhere, from a file or
// a stream. A text as an encoder writes it, at every width, passes through.
#include <gtest/gtest.h>

#include <string>

#include "damage.h"
#include "encode_helpers.h"
#include "model.h"
#include "payload.h"
#include "repair_cases.h"
#include "same_bytes.h"

namespace {

RepairChoices lf_choices(unsigned width = 76) {
    RepairChoices choices;
    choices.width = width;
    choices.crlf = false;
    return choices;
}

// The text after its name line, which must be the original's.
std::string data_of(const std::string& text) {
    EXPECT_EQ(text.substr(0, 9), "prog.bin\n");
    return text.substr(text.find('\n') + 1);
}

class RepairCore : public testing::TestWithParam<repair_cases::Case> {};

TEST_P(RepairCore, MendsOrNamesTheLineAtEverySeam) {
    const repair_cases::Case& c = GetParam();
    ASSERT_EQ(encoding::encode_as_file(repair_cases::payload(), 76, true).padding, 0);
    std::string damaged = c.make(repair_cases::original());
    encoding::Repaired whole = encoding::repair_in_memory(damaged, lf_choices(), true);
    EXPECT_TRUE(whole.room_kept);
    if (c.mended) {
        ASSERT_EQ(whole.fault, RepairFault::None) << "at line " << whole.fault_line;
        EXPECT_EQ(encoding::shape_fault(data_of(whole.text), 76, false), "");
        EXPECT_TRUE(same_bytes(repair_cases::payload(), model::decode(whole.text, 1)));
    } else {
        EXPECT_NE(whole.fault, RepairFault::None);
        EXPECT_EQ(whole.fault_line, c.fault_line);
        EXPECT_EQ(whole.text, "") << "a file is checked before anything is written";
    }
    for (std::size_t block : {4u, 5u, 7u, 64u, 1000u}) {
        for (bool as_file : {true, false}) {
            SCOPED_TRACE((as_file ? "a file in blocks of " : "a stream in blocks of ") + std::to_string(block));
            encoding::Repaired seamed = encoding::repair_in_memory(damaged, lf_choices(), as_file, block);
            EXPECT_EQ(seamed.fault, whole.fault);
            EXPECT_EQ(seamed.fault_line, whole.fault_line);
            // Where the stream's fault is found within the look-ahead,
            // nothing was written; this table's are.
            EXPECT_TRUE(same_bytes(whole.text, seamed.text));
            for (int kind = 0; kind < MENDED_KINDS; ++kind) EXPECT_EQ(seamed.mended[kind], whole.mended[kind]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, RepairCore, testing::ValuesIn(repair_cases::cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A text as an encoder writes it, at every width and with either line
// end, with 0x1A bytes after it, or with its last line's end lost, is
// written again at width 76 with CR LF, and stands for the same bytes;
// from the width and line ends it has, the very text.
TEST(Repair, PassesEveryWellFormedTextThrough) {
    std::string payload = random_payload(31, 3000, 12);
    for (unsigned width = SHORTEST_WIDTH; width <= LONGEST_WIDTH; ++width) {
        for (bool crlf : {true, false}) {
            SCOPED_TRACE("width " + std::to_string(width) + (crlf ? " CR LF" : " LF"));
            encoding::Encoded encoded = encoding::encode_as_file(payload, width, crlf);
            std::string text = (crlf ? "prog.bin\r\n" : "prog.bin\n") + encoded.text;
            std::string wanted = payload + std::string(static_cast<std::size_t>(encoded.padding), '\0');
            std::string cut = text.substr(0, text.size() - (crlf ? 2 : 1));
            for (const std::string& given : {text, text + "\x1a\x1a", cut}) {
                encoding::Repaired repaired = encoding::repair_in_memory(given, RepairChoices{}, true);
                ASSERT_EQ(repaired.fault, RepairFault::None);
                EXPECT_TRUE(same_bytes(wanted, model::decode(repaired.text, 1)));
                for (bool mended : repaired.mended) EXPECT_FALSE(mended);
                if (width == 76 && crlf) {
                    EXPECT_TRUE(same_bytes(text, repaired.text));
                }
            }
        }
    }
}

// The text that needs the most room: at the shortest width, with CR LF,
// a zero run followed by a group begins a line of its own, so that two
// characters of the input, a line that joins them all, make four of the
// text. (The DOS program reads so long a line in pieces: its tokens, in
// lines an encoder writes, are what it stood for.)
TEST(Repair, KeepsWithinItsRoom) {
    std::string joined = "prog.bin\n", lines = "prog.bin\n";
    for (std::size_t pairs = 0; pairs < REPAIR_BLOCK; ++pairs) {
        joined += "~1B6TQ";
        lines += "~1B6TQ\n";
    }
    RepairChoices choices;
    choices.width = SHORTEST_WIDTH;
    encoding::Repaired repaired = encoding::repair_in_memory(joined + "\n", choices, false);
    ASSERT_EQ(repaired.fault, RepairFault::None);
    EXPECT_TRUE(repaired.room_kept);
    EXPECT_TRUE(same_bytes(model::decode(lines, 1), model::decode(repaired.text, 1)));
}

// A stream can be checked only as far as its look-ahead: a fault further
// on is found after the text before it was written, all of it whole lines
// of the input, and that text is the start of the text mended without the
// fault. A file is checked through first, and nothing is written.
TEST(Repair, StreamFindsAFaultPastItsLookAheadAfterWriting) {
    std::vector<std::string> lines = damage::lines_of(repair_cases::original());
    std::size_t late = lines.size() - 3;
    ASSERT_GT(damage::joined(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(late)))
                  .size(),
              REPAIR_LOOK_AHEAD);
    std::string damaged =
        repair_cases::with_data_line(repair_cases::original(), late - 1, [](std::string* line) { (*line)[5] = ' '; });
    std::string good = encoding::repair_in_memory(repair_cases::original(), lf_choices(), true).text;
    for (std::size_t block : {std::size_t{7}, REPAIR_BLOCK}) {
        SCOPED_TRACE("in blocks of " + std::to_string(block));
        encoding::Repaired stream = encoding::repair_in_memory(damaged, lf_choices(), false, block);
        EXPECT_EQ(stream.fault, RepairFault::Strange);
        EXPECT_EQ(stream.fault_line, late + 1);
        EXPECT_GT(stream.text.size(), 0u);
        EXPECT_GT(stream.lines_given, 0u);
        EXPECT_LT(stream.lines_given, late + 1);
        EXPECT_TRUE(same_bytes(good.substr(0, stream.text.size()), stream.text));
        EXPECT_EQ(encoding::repair_in_memory(damaged, lf_choices(), true, block).text, "");
    }
}

}  // namespace
