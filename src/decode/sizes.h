// The decoder's sizes, which depend on each other: how much of a line a
// piece holds, how far past a character the steps read, and the room the
// input and output buffers keep for that. Each relation the code relies on
// is checked here.
#pragma once

#include <cstddef>

#include "format/format.h"
#include "output/block_output.h"

// A piece: at most PIECE_CHARS characters, the line's LF included where it
// fits, as the DOS program reads them, then a terminating zero byte.
constexpr std::size_t PIECE_CHARS = LINE_READ;
constexpr std::size_t PIECE_SIZE = PIECE_CHARS + 1;

// The longest line take_whole_line hands over: with its LF it is one piece.
constexpr std::size_t WHOLE_LINE_CHARS = LONGEST_LINE;

// How many bytes a group step reads from where it starts, whatever it is
// asked to take: they must be readable, and those past what it takes never
// change a result. A group step also writes up to this many bytes of output.
constexpr std::size_t WIDE_READ = 128;

// The zero bytes kept after a piece's terminating zero byte: a group that
// begins at the text's last character reads three bytes past it, and reads
// them as zero bytes.
constexpr std::size_t PIECE_GUARD = 2;

// The file is taken in blocks of this size, one system read each.
constexpr std::size_t INPUT_BLOCK = 512;

// Room before the block for unread bytes carried over from the block before,
// so that a line that spans two blocks can be looked at in one place.
constexpr std::size_t INPUT_CARRY = 128;

// The input buffer's size in 64-byte words, for its marks.
constexpr std::size_t INPUT_WORDS = (INPUT_CARRY + INPUT_BLOCK) / 64;

static_assert(1 + PIECE_GUARD == 4 - 1, "a group at the text's last character reads the zero byte and the guard");
static_assert(PIECE_CHARS < WIDE_READ, "a step can take a whole piece");
static_assert(PIECE_GUARD + 1 <= WIDE_READ, "a piece's buffer, WIDE_READ bytes longer, holds the guard");
static_assert(WIDE_READ <= OUTPUT_SLACK, "what a step writes fits in the output stream's slack");
static_assert(OUTPUT_SLACK % 64 == 0, "the slack is cleared 64 bytes at a time");
static_assert(WHOLE_LINE_CHARS + 2 <= INPUT_CARRY, "a whole line and its CR LF fit in the carry");
static_assert(INPUT_CARRY % 64 == 0 && INPUT_BLOCK % 64 == 0, "blocks start and end on a word of marks");

// The most bytes one piece or whole line makes: a zero run at every second
// character, each of the largest count a character can carry (its code
// 255). A group makes fewer.
constexpr std::size_t LINE_BYTES_MOST = (PIECE_CHARS + 1) / 2 * (255 - FIRST_VALUE_CHAR);
static_assert(LINE_BYTES_MOST <= OUTPUT_LINE_ROOM, "the output stream holds what one line makes");
