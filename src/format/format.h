// The encoded format, as the DOS program reads it: the facts that the
// decoder, the encoder, the repair and both front ends follow alike.
//
// A text is a name line, then data lines of tokens. "~" and a count
// character stand for that many zero bytes; any other four characters are
// a group of three bytes, six bits a character, whose value is its code
// minus FIRST_VALUE_CHAR.
#pragma once

#include <cstddef>

// The token characters: a zero run begins with ZERO_RUN_MARK, and the
// values 0 to LARGEST_VALUE of a group's characters and of a run's count
// are FIRST_VALUE_CHAR to LAST_VALUE_CHAR ("0" to "o").
constexpr char ZERO_RUN_MARK = '~';
constexpr char FIRST_VALUE_CHAR = '0';
constexpr unsigned LARGEST_VALUE = 63;  // six bits
constexpr char LAST_VALUE_CHAR = FIRST_VALUE_CHAR + LARGEST_VALUE;

// The most zero bytes one run stands for: the count character "o".
constexpr unsigned LONGEST_RUN = LARGEST_VALUE;

// The DOS program reads a line in pieces of at most LINE_READ characters,
// its LF included where it fits.
constexpr std::size_t LINE_READ = 99;

// The longest line that, with its LF, reaches it in one read: the longest
// data line, and the longest name.
constexpr unsigned LONGEST_LINE = LINE_READ - 1;

// The data lines' width where none is asked for, as the DOS encoder wrote
// them.
constexpr unsigned DEFAULT_WIDTH = 76;

// The widths of data lines an encoder may write: from one group to the
// longest line the DOS program reads whole.
constexpr unsigned SHORTEST_WIDTH = 4;
constexpr unsigned LONGEST_WIDTH = LONGEST_LINE;
