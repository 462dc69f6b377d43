// The text line reader: delivers an encoded file one piece of a line at a
// time, under DOS text rules. CR bytes never arrive, the first 0x1A byte
// ends the input, and a line longer than a piece comes in several pieces.
// A line that needs none of those rules can also be taken whole, as a view
// of the input block.
//
// The reader does no system read itself: where it needs the next block, it
// makes room for it and says so, and its caller reads up to INPUT_BLOCK
// bytes into input_block, one system read, and tells the count
// (input_got). A block of 0 bytes is the end of the file; a shorter block
// is not. Once the input has ended the reader asks for no further block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "decode/sizes.h"

struct InputStream {
    bool ended;              // set for good by a 0x1A byte, the end of the file or a failed read
    bool failed;             // a system read failed
    std::uint64_t lone_crs;  // CR bytes dropped that an LF did not follow
    std::size_t next;        // first unread byte in `buffer`
    std::size_t end;         // one past the last byte read into `buffer`
    // Bit i % 64 of marks[i / 64] is set where buffer[i], among the unread
    // bytes, is below 0x20, and at `end`: every search for a line's end
    // stops there at the latest. Set once for each block.
    std::uint64_t marks[INPUT_WORDS + 1];
    // Blocks are read to buffer + INPUT_CARRY. The decoder's steps read up
    // to WIDE_READ bytes from a character of the last block.
    alignas(64) unsigned char buffer[INPUT_CARRY + INPUT_BLOCK + WIDE_READ];
};

// Starts a stream at the start of a file, before its first block.
void input_start(InputStream* in);

// Where the block the reader asks for goes: INPUT_BLOCK bytes.
inline unsigned char* input_block(InputStream* in) { return in->buffer + INPUT_CARRY; }

// Takes the block asked for: `count` bytes read into input_block, 0 at the
// end of the file, or a negative count for a failed read, which ends the
// input too and sets `failed`.
void input_got(InputStream* in, long count);

// Fills `piece` (PIECE_SIZE bytes) with the next piece of a line and a zero
// byte after it, `*stored` characters, of which those already stored by an
// earlier call that asked for a block count (0 for a new piece). Returns
// false where it needs the next block first: once that is in, call it
// again with the same piece and count. Returns true once the piece is
// complete: 0 characters means the input has ended, and so does every
// later piece.
bool read_piece(InputStream* in, char* piece, std::size_t* stored);

// What a look for a whole line found.
enum class LineLook {
    Whole,       // the line was taken whole
    NotWhole,    // it is not such a line: read_piece delivers it
    WantsBlock,  // its end may lie in the next block: once that is in, look again
};

// A line as it stands in the input block: `size` characters, none of them
// below 0x20. Its LF (or CR LF) follows them there, and WIDE_READ bytes
// from any of them on can be read.
struct WholeLine {
    const char* chars;
    std::size_t size;
};

// What take_whole_line does where its quick look is not enough: at the end
// of the bytes read so far, and for every line it does not take.
LineLook take_whole_line_across_blocks(InputStream* in, WholeLine* line);

// Hands over the `size` characters at `in->next` as the line, and moves
// past them and their line end, whose LF stands at `lf`.
inline LineLook hand_over_line(InputStream* in, std::size_t size, std::size_t lf, WholeLine* line) {
    line->chars = reinterpret_cast<const char*>(in->buffer + in->next);
    line->size = size;
    in->next = lf + 1;
    return LineLook::Whole;
}

// Where the first marked byte at or after `from` stands: `in->end` at the
// latest, as long as `from` is not past it.
inline std::size_t next_mark(const InputStream* in, std::size_t from) {
    std::size_t word = from / 64;
    std::uint64_t marks = in->marks[word] >> (from % 64);
    if (marks != 0) return from + static_cast<std::size_t>(std::countr_zero(marks));
    while (in->marks[++word] == 0) {
    }
    return word * 64 + static_cast<std::size_t>(std::countr_zero(in->marks[word]));
}

// Takes the next line whole if read_piece would deliver it as one piece
// that is the line's characters and its LF, untouched by the byte rules:
// at most WHOLE_LINE_CHARS characters, none of them below 0x20, then the LF
// or CR LF. So no CR is dropped, no 0x1A ends the input and no zero byte
// cuts the text short. The view holds until the next block is asked for.
// Takes nothing for any other line (NotWhole), or where the next block is
// needed to tell (WantsBlock).
//
// Most lines end with their LF or CR LF among the bytes read: the line's
// first mark is its end, and a quick look settles it.
inline LineLook take_whole_line(InputStream* in, WholeLine* line) {
    std::size_t stop = next_mark(in, in->next);
    std::size_t size = stop - in->next;
    if (size <= WHOLE_LINE_CHARS && stop + 1 < in->end) {
        std::size_t lf = in->buffer[stop] == '\r' ? stop + 1 : stop;
        if (in->buffer[lf] == '\n') return hand_over_line(in, size, lf, line);
    }
    return take_whole_line_across_blocks(in, line);
}
