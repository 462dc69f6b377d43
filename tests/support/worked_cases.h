// Worked cases of the format, read both ways: given `bytes`, the encoder
// writes exactly `text`, its lines at most `width` characters; and the
// decoder, given `text`, gives back `bytes` and the `padding` zero bytes the
// encoder had to add. The text is written with LF line ends; asked for
// CR LF, the encoder writes the same with each LF as CR LF, which the
// decoder reads alike. Odd text the encoder never writes is the decoder's
// tests' own.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "line_ends.h"

// "48 69 21" -> the three bytes.
inline std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string zeros(std::size_t count) { return std::string(count, '\0'); }

struct WorkedCase {
    const char* name;
    std::string bytes;
    std::string text;
    int padding = 0;
    unsigned width = 76;
};

// Names the case in test output instead of dumping its bytes.
inline void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

inline const WorkedCase worked_cases[] = {
    {"nothing", "", ""},
    // Groups: four characters from "0" to "o", six bits each, for three bytes.
    {"group", from_hex("48 69 21"), "B6TQ\n"},
    {"group_of_ones", from_hex("FF FF FF"), "oooo\n"},
    // Runs: "~" and a count of zero bytes, "1" to "o" (63).
    {"run_of_one", zeros(1), "~1\n"},
    {"run_of_three", zeros(3), "~3\n"},
    {"run_of_five", zeros(5), "~5\n"},
    {"longest_run_and_more", zeros(78), "~o~?\n"},
    {"zeros_alone", zeros(200), "~o~o~o~;\n"},
    {"tokens_back_to_back", from_hex("48 69 21 00 00 00 FF FF FF 00 00 48 69 21"), "B6TQ~3oooo~2B6TQ\n"},

    // Where the zeros go: a run realigns the groups that follow only by the
    // zeros it takes, so the encoder chooses which zeros are a run and
    // which fill a group, and adds zero bytes only where nothing realigns.
    {"last_zero_a_run_the_first_two_in_a_group", from_hex("00 00 41 00"), "0011~1\n"},
    {"first_zeros_a_run_the_last_two_in_a_group", from_hex("00 00 41 00 00"), "~2@@00\n"},
    {"two_zeros_end_a_group_one_is_a_run", from_hex("41 00 00 00"), "@@00~1\n"},
    {"one_zero_added", from_hex("00 41"), "0440\n", 1},
    {"two_zeros_added", "ABCD", "@D93A000\n", 2},

    // Lines: as many whole tokens as the width holds, and no more.
    {"line_of_72_bytes", std::string(72, '\xff'), std::string(76, 'o') + "\n" + std::string(20, 'o') + "\n"},
    {"run_after_a_full_line", std::string(57, '\xff') + zeros(4), std::string(76, 'o') + "\n~4\n"},
    {"runs_fill_a_line", std::string(54, '\xff') + zeros(64), std::string(72, 'o') + "~o~1\n"},
    {.name = "run_fills_a_narrow_line", .bytes = from_hex("41 00 00 00"), .text = "@@00~1\n", .width = 6},
    {.name = "one_token_a_line",
     .bytes = from_hex("48 69 21 00 00 00 FF FF FF"),
     .text = "B6TQ\n~3\noooo\n",
     .width = 4},
    {.name = "plain_line_of_96", .bytes = std::string(72, '\xff'), .text = std::string(96, 'o') + "\n", .width = 96},
};
