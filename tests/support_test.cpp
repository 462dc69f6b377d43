// The test support's own checks. Its byte comparisons: a failure says
// where the bytes first differ, a few bytes there and both sizes, and
// nothing more. Its harness: each standard stream given as a run asks, its
// own failures told apart from the program's, and a run that hangs killed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "run_program.h"
#include "same_bytes.h"

namespace {

TEST(SameBytes, SaysWhereTheBytesFirstDiffer) {
    // The 372 FF bytes and the six after them make 378, so changing index 372 alters the first
    // byte after the run.
    std::string want = std::string(372, '\xff') + "\x46\x94\xd0\x48\x69\x21";
    std::string got = want;
    got[372] = '\x45';
    EXPECT_TRUE(same_bytes(want, want));
    EXPECT_STREQ(same_bytes(want, got).message(),
                 "first difference at 372 (after FF FF): want 46 94 D0, got 45 94 D0; sizes: want 378, got 378");
}

TEST(SameBytes, ShowsWhereOneEnds) {
    // "Hi" is a prefix of "Hi!", so the comparison stops at the shorter length, 2, where `got` has
    // no bytes left to show.
    EXPECT_STREQ(same_bytes("Hi!", "Hi").message(),
                 "first difference at 2 (after 48 69): want 21, got its end; sizes: want 3, got 2");
    // The length is given because a "\0" literal would convert to an empty string; at offset 0
    // there is no "after" part.
    EXPECT_STREQ(same_bytes("", std::string(1, '\0')).message(),
                 "first difference at 0: want its end, got 00; sizes: want 0, got 1");
}

TEST(SameFiles, NamesTheEntriesThatDiffer) {
    EXPECT_TRUE(same_files({{"a", "x"}}, {{"a", "x"}}));
    // Differing wanted entries come first, then extras; "<dir>" counts as its five characters.
    EXPECT_STREQ(same_files({{"in.txt", "B6TQ\n"}, {"out.bin", "Hi!"}},
                            {{"in.txt", "B6TQ\n"}, {"out.bin", "Ho!"}, {"x", "<dir>"}})
                     .message(),
                 "out.bin: first difference at 1 (after 48): want 69 21, got 6F 21; sizes: want 3, got 3\n"
                 "x: not wanted, holds 5 bytes");
    // A missing entry is reported even when its wanted content is empty.
    EXPECT_STREQ(same_files({{"out.bin", ""}}, {}).message(), "out.bin: missing");
}

// A run of cat, whose standard output is its standard input, given each
// way the harness gives the streams.
struct Plumbing {
    const char* name;
    Run run;
    std::string out;  // what the run shows on standard output
    Folder left;
};

void PrintTo(const Plumbing& p, std::ostream* os) { *os << p.name; }

const Plumbing plumbings[] = {
    {"files", {.args = {}, .input = "bytes\n"}, "bytes\n", {}},
    {"pipes", {.input = "bytes\n", .in = Stream::Pipe, .out = Stream::Pipe}, "bytes\n", {}},
    {"counted_pipe", {.input = std::string(5, '\0') + "bytes", .out = Stream::CountedPipe}, "<zeros:5>bytes", {}},
    {"from_a_file_of_the_folder_part_read",
     {.files = {{"f", "xbytes"}}, .in_from = "f", .in_skip = 1},
     "bytes",
     {{"f", "xbytes"}}},
    {"into_a_file_of_the_folder", {.input = "bytes", .out_to = "o"}, "", {{"o", "bytes"}}},
    {"appending",
     {.files = {{"o", "kept "}}, .input = "bytes", .out_to = "o", .out_appends = true},
     "",
     {{"o", "kept bytes"}}},
    {"closed", {.in = Stream::Closed}, "", {}},
};

class Harness : public testing::TestWithParam<Plumbing> {};

TEST_P(Harness, GivesTheStreamsAsAsked) {
    ::Run run = GetParam().run;
    run.program = "cat";
    Outcome outcome = run_program(run);
    EXPECT_EQ(outcome.harness_failure, "");
    EXPECT_TRUE(same_bytes(GetParam().out, outcome.out));
    EXPECT_TRUE(same_files(GetParam().left, outcome.left));
}

INSTANTIATE_TEST_SUITE_P(Cases, Harness, testing::ValuesIn(plumbings),
                         [](const testing::TestParamInfo<Plumbing>& row) { return std::string(row.param.name); });

TEST(Harness, ReportsAProgramThatCannotStart) {
    Outcome outcome = run_program({.program = "/nonexistent/quelp"});
    EXPECT_NE(outcome.harness_failure.find("could not be started"), std::string::npos) << outcome.harness_failure;
}

TEST(Harness, KillsARunThatDoesNotEnd) {
    Outcome outcome = run_program({.args = {"60"}, .program = "sleep", .patience = 1});
    EXPECT_NE(outcome.harness_failure.find("did not end in time"), std::string::npos) << outcome.harness_failure;
    EXPECT_EQ(outcome.signal, SIGKILL);
}

}  // namespace
