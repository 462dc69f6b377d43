// The text line reader.
#include "decode/line_reader.h"

#include <cstring>

#include "decode/control_marks.h"

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char END_OF_TEXT = 0x1A;

bool is_control(unsigned char byte) { return byte == CR || byte == '\n' || byte == END_OF_TEXT; }

// Where the first control at or after `from` and before `limit` stands,
// or `limit` if none does. Marks that are not controls are passed over.
std::size_t next_control(const InputStream* in, std::size_t from, std::size_t limit) {
    for (;;) {
        std::size_t mark = next_mark(in, from);
        if (mark >= limit) return limit;
        if (is_control(in->buffer[mark])) return mark;
        from = mark + 1;
    }
}

// Marks the unread bytes, and `end`. The words are whole, so bytes before
// `next` may be marked too; no search starts before `next`.
void mark_unread(InputStream* in) {
    std::size_t first = in->next / 64, last = in->end / 64;
    mark_below_blank(in->buffer + first * 64, last - first, in->marks + first);
    std::uint64_t end_bit = std::uint64_t{1} << (in->end % 64);
    if (end_bit == 1) {
        in->marks[last] = end_bit;
        return;
    }
    std::uint64_t before_end = 0;
    mark_below_blank(in->buffer + last * 64, 1, &before_end);
    in->marks[last] = (before_end & (end_bit - 1)) | end_bit;
}

// Moves the unread bytes, at most INPUT_CARRY of them, to just before the
// block, to make room for the next block after them. Returns false, keeping
// the unread bytes, once the input has ended: no block is asked for. After
// a block of INPUT_CARRY bytes or more, the last INPUT_CARRY bytes are
// moved whatever their number: a copy of a fixed size takes no branches on
// it, and the bytes before the unread ones are never looked at.
bool make_room_for_block(InputStream* in) {
    if (in->ended) return false;
    std::size_t unread = in->end - in->next;
    if (in->end >= 2 * INPUT_CARRY)
        std::memcpy(in->buffer, in->buffer + in->end - INPUT_CARRY, INPUT_CARRY);
    else
        std::memmove(in->buffer + INPUT_CARRY - unread, in->buffer + in->next, unread);
    in->next = INPUT_CARRY - unread;
    in->end = INPUT_CARRY;
    return true;
}

}  // namespace

void input_got(InputStream* in, long count) {
    if (count > 0) in->end += static_cast<std::size_t>(count);
    mark_unread(in);
    if (count <= 0) {
        in->ended = true;
        in->failed = count < 0;
    }
}

void input_start(InputStream* in) {
    in->ended = false;
    in->failed = false;
    in->lone_crs = 0;
    in->next = INPUT_CARRY;
    in->end = INPUT_CARRY;
    // Whole words of marks are made from whole words of the buffer, and
    // the decoder's steps read past the bytes read; all of it is set once here.
    std::memset(in->buffer, 0, sizeof in->buffer);
    mark_unread(in);
}

// Copies the plain bytes between controls in runs, so that each byte is
// looked at once and copied once.
bool read_piece(InputStream* in, char* piece, std::size_t* stored_so_far) {
    std::size_t stored = *stored_so_far;
    while (stored < PIECE_CHARS) {
        if (in->next == in->end) {
            if (make_room_for_block(in)) {
                *stored_so_far = stored;
                return false;
            }
            break;
        }
        const unsigned char* from = in->buffer + in->next;
        std::size_t span = in->end - in->next;
        if (span > PIECE_CHARS - stored) span = PIECE_CHARS - stored;
        std::size_t plain = next_control(in, in->next, in->next + span) - in->next;
        std::memcpy(piece + stored, from, plain);
        stored += plain;
        in->next += plain;
        if (plain == span) continue;

        unsigned char control = in->buffer[in->next++];
        if (control == '\n') {
            piece[stored++] = '\n';
            break;
        }
        if (control == END_OF_TEXT) {
            in->ended = true;
            in->next = in->end;
            break;
        }
        // A CR is dropped wherever it stands. One that ends no line is
        // counted, as a sign of a text whose lines end in CR alone; one at
        // the end of a block is let be.
        if (in->next < in->end && in->buffer[in->next] != '\n') ++in->lone_crs;
    }
    piece[stored] = '\0';
    *stored_so_far = stored;
    return true;
}

// A line that runs past the bytes read so far is carried over to the next
// block, but only while every byte of it so far is an ordinary character
// (or a last CR): after a 0x1A nothing more may be read.
LineLook take_whole_line_across_blocks(InputStream* in, WholeLine* line) {
    std::size_t stop = next_mark(in, in->next);
    std::size_t size = stop - in->next;
    if (size > WHOLE_LINE_CHARS) return LineLook::NotWhole;
    std::size_t lf = stop;
    if (lf < in->end && in->buffer[lf] == CR) ++lf;
    if (lf < in->end) {
        if (in->buffer[lf] != '\n') return LineLook::NotWhole;
        return hand_over_line(in, size, lf, line);
    }
    return make_room_for_block(in) ? LineLook::WantsBlock : LineLook::NotWhole;
}
