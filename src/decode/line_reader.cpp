// The text line reader.
#include "decode/line_reader.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char END_OF_TEXT = 0x1A;

bool is_control(unsigned char byte) { return byte == CR || byte == '\n' || byte == END_OF_TEXT; }

// Tells whether any of the eight bytes of `word` is below 0x20, where all
// three controls are. Plain text has no such byte but the line end.
bool has_byte_below_blank(std::uint64_t word) {
    constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
    return ((word - EVERY_BYTE * 0x20) & ~word & EVERY_BYTE * 0x80) != 0;
}

// Where the first CR, LF or 0x1A stands among `size` bytes, or `size` if
// none does. Skips eight bytes at a time where none can be.
std::size_t find_control(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (!has_byte_below_blank(word)) {
            i += 8;
            continue;
        }
        for (std::size_t end = i + 8; i < end; ++i)
            if (is_control(bytes[i])) return i;
    }
    while (i < size && !is_control(bytes[i])) ++i;
    return i;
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

bool input_read_on(InputStream* in) {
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

// Copies the plain bytes between controls in runs, so that each byte is
// looked at once and copied once.
std::size_t read_line(InputStream* in, char* line) {
    std::size_t stored = 0;
    while (stored < LINE_CHARS) {
        if (in->next == in->end && !input_read_on(in)) break;
        const unsigned char* from = in->buffer + in->next;
        std::size_t span = in->end - in->next;
        if (span > LINE_CHARS - stored) span = LINE_CHARS - stored;
        std::size_t plain = find_control(from, span);
        std::memcpy(line + stored, from, plain);
        stored += plain;
        in->next += plain;
        if (plain == span) continue;

        unsigned char control = in->buffer[in->next++];
        if (control == '\n') {
            line[stored++] = '\n';
            break;
        }
        if (control == END_OF_TEXT) {
            in->ended = true;
            in->next = in->end;
            break;
        }
        // A CR is dropped wherever it stands.
    }
    line[stored] = '\0';
    return stored;
}
