// The test support's byte comparisons: a failure says where the bytes first
// differ, a few bytes there and both sizes, and nothing more.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
