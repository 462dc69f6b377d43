// The text line reader: delivers an encoded file one piece of a line at a
// time, under DOS text rules. CR bytes never arrive, the first 0x1A byte
// ends the input, and a line longer than a piece comes in several pieces.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// A piece: at most LINE_CHARS characters, the line's LF included where it
// fits, then a terminating zero byte.
constexpr std::size_t LINE_SIZE = 100;
constexpr std::size_t LINE_CHARS = LINE_SIZE - 1;

// The file is taken in blocks of this size, one system read each.
constexpr std::size_t INPUT_BLOCK = 512;

// Room before the block for unread bytes carried over from the block before,
// so that a line that spans two blocks can be looked at in one piece.
constexpr std::size_t INPUT_CARRY = 128;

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

// Moves the unread bytes, at most INPUT_CARRY of them, to just before the
// block, and reads the next block after them. Returns false, keeping the
// unread bytes, once the input has ended.
bool input_read_on(InputStream* in);

// Fills `line` (LINE_SIZE bytes) with the next piece of a line and a zero
// byte after it. Returns how many characters it stored: 0 means the input
// has ended, and so does every later read. A failed system read ends the
// input too, and sets `failed`.
std::size_t read_line(InputStream* in, char* line);
