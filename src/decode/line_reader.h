// The text line reader: delivers an encoded file one piece of a line at a
// time, under DOS text rules. CR bytes never arrive, the first 0x1A byte
// ends the input, and a line longer than a piece comes in several pieces.
// A line that needs none of those rules can also be taken whole, as a view
// of the input block.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// A piece: at most PIECE_CHARS characters, the line's LF included where it
// fits, then a terminating zero byte.
constexpr std::size_t PIECE_SIZE = 100;
constexpr std::size_t PIECE_CHARS = PIECE_SIZE - 1;

// The longest line take_whole_line hands over: with its LF it is one piece.
constexpr std::size_t WHOLE_LINE_CHARS = PIECE_CHARS - 1;

// The file is taken in blocks of this size, one system read each.
constexpr std::size_t INPUT_BLOCK = 512;

// Room before the block for unread bytes carried over from the block before,
// so that a line that spans two blocks can be looked at in one place.
constexpr std::size_t INPUT_CARRY = 128;
static_assert(WHOLE_LINE_CHARS + 2 <= INPUT_CARRY, "a line and its CR LF fit in the carry");

struct InputStream {
    FileHandle file;
    bool ended;        // set for good by a 0x1A byte, the end of the file or a failed read
    bool failed;       // a system read failed
    std::size_t next;  // first unread byte in `buffer`
    std::size_t end;   // one past the last byte read into `buffer`
    unsigned char buffer[INPUT_CARRY + INPUT_BLOCK];  // blocks are read to buffer + INPUT_CARRY
};

// Opens an existing file for reading. Returns false if it can't be opened.
bool input_open(InputStream* in, const char* name);

// Starts a stream on a file that is open already.
void input_start(InputStream* in, FileHandle file);

// Fills `piece` (PIECE_SIZE bytes) with the next piece of a line and a zero
// byte after it. Returns how many characters it stored: 0 means the input
// has ended, and so does every later read. A failed system read ends the
// input too, and sets `failed`.
std::size_t read_piece(InputStream* in, char* piece);

// A line as it stands in the input block: `size` characters, none of them
// a CR, an LF, a 0x1A or a zero byte. Its LF (or CR LF) follows them there.
struct WholeLine {
    const char* chars;
    std::size_t size;
};

// Takes the next line whole if read_piece would deliver it as one piece
// that is the line's characters and its LF, untouched by the byte rules:
// at most WHOLE_LINE_CHARS characters, no CR but one just before the LF, no
// 0x1A and no zero byte. The view holds until the next read. Returns false,
// having taken nothing, for any other line; read_piece then delivers it.
bool take_whole_line(InputStream* in, WholeLine* line);
