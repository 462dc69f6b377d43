// The text line reader.
#include "decode/line_reader.h"

#include <cstring>

#include "decode/wide_steps.h"

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char END_OF_TEXT = 0x1A;

bool is_control(unsigned char byte) { return byte == CR || byte == '\n' || byte == END_OF_TEXT; }

// What ends a whole line's characters: a control, or a zero byte, which
// would cut a piece's text short.
bool ends_whole_line(unsigned char byte) { return is_control(byte) || byte == '\0'; }

// Where the first byte that `stops` stands among `size` bytes, or `size` if
// none does. `stops` holds only for bytes below 0x20: the search jumps from
// one such byte to the next.
template <bool (*stops)(unsigned char)>
std::size_t find_first(const unsigned char* bytes, std::size_t size) {
    std::size_t i = find_below_blank(bytes, size);
    while (i < size && !stops(bytes[i])) {
        ++i;
        i += find_below_blank(bytes + i, size - i);
    }
    return i;
}

// Moves the unread bytes, at most INPUT_CARRY of them, to just before the
// block, and reads the next block after them. Returns false, keeping the
// unread bytes, once the input has ended.
bool read_on(InputStream* in) {
    if (in->ended) return false;
    std::size_t unread = in->end - in->next;
    std::memmove(in->buffer + INPUT_CARRY - unread, in->buffer + in->next, unread);
    in->next = INPUT_CARRY - unread;
    in->end = INPUT_CARRY;
    long got = file_read(in->file, in->buffer + INPUT_CARRY, INPUT_BLOCK);
    if (got <= 0) {
        in->ended = true;
        in->failed = got < 0;
        return false;
    }
    in->end += static_cast<std::size_t>(got);
    return true;
}

}  // namespace

bool input_open(InputStream* in, const char* name) {
    FileHandle file = file_open_read(name);
    if (file == NO_FILE) return false;
    input_start(in, file);
    return true;
}

void input_start(InputStream* in, FileHandle file) {
    in->file = file;
    in->ended = false;
    in->failed = false;
    in->next = INPUT_CARRY;
    in->end = INPUT_CARRY;
}

// Copies the plain bytes between controls in runs, so that each byte is
// looked at once and copied once.
std::size_t read_piece(InputStream* in, char* piece) {
    std::size_t stored = 0;
    while (stored < PIECE_CHARS) {
        if (in->next == in->end && !read_on(in)) break;
        const unsigned char* from = in->buffer + in->next;
        std::size_t span = in->end - in->next;
        if (span > PIECE_CHARS - stored) span = PIECE_CHARS - stored;
        std::size_t plain = find_first<is_control>(from, span);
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
        // A CR is dropped wherever it stands.
    }
    piece[stored] = '\0';
    return stored;
}

// A line that runs past the bytes read so far is carried over to the next
// block, but only while every byte of it so far is an ordinary character
// (or a last CR): after a 0x1A nothing more may be read.
bool take_whole_line(InputStream* in, WholeLine* line) {
    constexpr std::size_t LONGEST = WHOLE_LINE_CHARS + 2;  // the characters, CR and LF
    for (;;) {
        const unsigned char* from = in->buffer + in->next;
        std::size_t available = in->end - in->next;
        std::size_t span = available < LONGEST ? available : LONGEST;
        std::size_t size = find_first<ends_whole_line>(from, span);
        std::size_t end = size;
        if (end < span && from[end] == CR) ++end;
        if (end < span && from[end] == '\n') {
            if (size > WHOLE_LINE_CHARS) return false;
            line->chars = reinterpret_cast<const char*>(from);
            line->size = size;
            in->next += end + 1;
            return true;
        }
        bool may_go_on = end == available && available < LONGEST;
        if (!may_go_on || !read_on(in)) return false;
    }
}
