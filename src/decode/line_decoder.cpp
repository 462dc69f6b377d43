// The line decoder.
#include "decode/line_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char ZERO_RUN = '~';
constexpr unsigned char CR = 0x0D;

// A character's value: its code minus 48, signed.
int value(char c) { return static_cast<unsigned char>(c) - 48; }

// Four values make 24 bits, the first value's bits the most significant.
// The sums and the divisions (which truncate toward zero) also give the
// bytes of values outside 0 to 63; the conversions keep the low eight bits.
void decode_group(const char* group, OutputStream* out) {
    int x0 = value(group[0]), x1 = value(group[1]);
    int x2 = value(group[2]), x3 = value(group[3]);
    output_byte(out, static_cast<unsigned char>(4 * x0 + x1 / 16));
    output_byte(out, static_cast<unsigned char>(16 * x1 + x2 / 4));
    output_byte(out, static_cast<unsigned char>(64 * x2 + x3));
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// Converts between a word and eight bytes in memory, the first byte the
// word's most significant.
std::uint64_t big_endian(std::uint64_t word) {
    return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

std::uint64_t load_eight(const void* chars) {
    std::uint64_t word;
    std::memcpy(&word, chars, 8);
    return big_endian(word);
}

// Takes the values of eight characters at once if all of them lie in "0"
// to "o": every byte of `values` then holds 0 to 63. Such characters are
// plain groups (none is "~", LF or a zero byte) and their bits simply pack.
// Any other character leaves one of the top two bits of its own byte set;
// the borrow it may cause changes only the bytes before it.
bool six_bit_values(std::uint64_t word, std::uint64_t* values) {
    *values = word - EVERY_BYTE * '0';
    return (*values & EVERY_BYTE * 0xC0) == 0;
}

// Packs the values of two groups, the first character's in the top byte,
// into six bytes at `bytes`: the same bytes decode_group gives for them.
// The byte after them is overwritten.
void pack_two_groups(std::uint64_t values, unsigned char* bytes) {
    // Each pair of characters' 12 bits in 16, then each group's 24 bits in
    // the top of 32, its first byte highest.
    std::uint64_t pairs = (values >> 2 & 0x0FC00FC00FC00FC0) | (values & 0x003F003F003F003F);
    std::uint64_t groups = (pairs >> 4 & 0x00FFF00000FFF000) | (pairs & 0x00000FFF00000FFF);
    std::uint64_t in_order = big_endian(groups << 8);
    std::memcpy(bytes, &in_order, 4);
    std::memcpy(bytes + 3, reinterpret_cast<unsigned char*>(&in_order) + 4, 4);
}

// The longest line decode_plain_line takes: with its CR and LF it is one
// piece to the reader.
constexpr std::size_t PLAIN_LINE_CHARS = 96;
static_assert(PLAIN_LINE_CHARS + 1 < LINE_CHARS && PLAIN_LINE_CHARS + 8 <= INPUT_CARRY);

// How long the line end at `chars` is: 1 for LF, 2 for CR LF, 0 if there is
// none among the `available` bytes.
std::size_t line_end_length(const unsigned char* chars, std::size_t available) {
    if (available >= 1 && chars[0] == '\n') return 1;
    if (available >= 2 && chars[0] == CR && chars[1] == '\n') return 2;
    return 0;
}

// Tells whether the last `size` bytes read can begin the rest of a plain
// line: characters "0" to "o", perhaps ending in the CR of its line end.
// Anything else (a 0x1A above all, after which nothing more may be read)
// means the line is not plain.
bool may_go_on(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bool six_bit = bytes[i] >= '0' && bytes[i] <= 'o';
        if (!six_bit && !(bytes[i] == CR && i + 1 == size)) return false;
    }
    return true;
}

// Decodes the next line straight from the reader's buffer if it is plain:
// at most PLAIN_LINE_CHARS characters "0" to "o", in whole eights, then LF
// or CR LF. read_line would deliver such a line as one piece, and
// decode_piece would give the same bytes for it. Returns false, having
// taken nothing, for any other line.
bool decode_plain_line(InputStream* in, OutputStream* out) {
    // The bytes go straight into the output stream, and count only once
    // the line has proved plain.
    static_assert(PLAIN_LINE_CHARS / 4 * 3 + 1 <= OUTPUT_SLACK);
    unsigned char* bytes = output_room(out);

    for (bool read_on = false;; read_on = true) {
        const unsigned char* line = in->buffer + in->next;
        std::size_t available = in->end - in->next;
        std::size_t whole_eights = available < PLAIN_LINE_CHARS ? available & ~std::size_t{7} : PLAIN_LINE_CHARS;
        std::size_t p = 0, n = 0;
        std::uint64_t values;
        while (p < whole_eights && six_bit_values(load_eight(line + p), &values)) {
            pack_two_groups(values, bytes + n);
            p += 8;
            n += 6;
        }
        if (std::size_t end = line_end_length(line + p, available - p)) {
            output_put(out, n);
            in->next += p + end;
            return true;
        }
        // The line may go on in the next block: carry it over, once.
        bool cut_short = p == whole_eights && p < PLAIN_LINE_CHARS && may_go_on(line + p, available - p);
        if (read_on || !cut_short || !input_read_on(in)) return false;
    }
}

}  // namespace

void decode_piece(const char* piece, std::size_t stored, OutputStream* out) {
    const char* zero = static_cast<const char*>(std::memchr(piece, '\0', stored));
    std::size_t text = zero ? static_cast<std::size_t>(zero - piece) : stored;
    std::size_t p = 0;
    for (;;) {
        // Plain groups, the bulk of any encoded file, eight characters at a time.
        std::uint64_t values;
        while (p + 8 <= text && six_bit_values(load_eight(piece + p), &values)) {
            pack_two_groups(values, output_room(out));
            output_put(out, 6);
            p += 8;
        }
        if (p >= text || piece[p] == '\n') break;
        if (piece[p] == ZERO_RUN) {
            int count = value(piece[p + 1]);
            if (count > 0) output_zeros(out, static_cast<std::size_t>(count));
            p += 2;
        } else {
            decode_group(piece + p, out);
            p += 4;
        }
    }
}

void decode(InputStream* in, OutputStream* out) {
    char piece[LINE_SIZE + PIECE_GUARD];
    while (!out->failed) {
        if (decode_plain_line(in, out)) continue;
        std::size_t stored = read_line(in, piece);
        if (stored == 0) return;
        for (std::size_t i = 1; i <= PIECE_GUARD; ++i) piece[stored + i] = '\0';
        decode_piece(piece, stored, out);
    }
}
