// The line decoder.
#include "decode/line_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char ZERO_RUN = '~';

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
constexpr std::uint64_t TOP_BITS = 0x8080808080808080;
constexpr std::uint64_t TOP_TWO_BITS = 0xC0C0C0C0C0C0C0C0;

// Loads eight characters as a word, the first in the lowest byte.
std::uint64_t load_eight(const void* chars) {
    std::uint64_t word;
    std::memcpy(&word, chars, 8);
    return std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
}

// Tells whether all eight characters of `word` lie in "0" to "o", the
// values 0 to 63. Such characters are plain groups: none is "~", LF or a
// zero byte, and their bits simply pack.
bool all_six_bit(std::uint64_t word) {
    // Below 0x80 every byte plus 0x50 stays in its byte, and lands in
    // 0x80 to 0xBF exactly for 0x30 to 0x6F.
    return (word & TOP_BITS) == 0 && ((word + EVERY_BYTE * 0x50) & TOP_TWO_BITS) == TOP_BITS;
}

// Packs two groups of six-bit characters into six bytes, the same bytes
// decode_group gives for them, at `bytes`; two more bytes at `bytes` + 6
// are overwritten.
void pack_two_groups(std::uint64_t word, unsigned char* bytes) {
    std::uint64_t values = word - EVERY_BYTE * 0x30;
    // Join neighbours: 12 bits in each 16, then 24 bits in each 32, then
    // the two groups' 48 bits in order, the first group's high byte first.
    std::uint64_t pairs = (values & 0x003F003F003F003F) << 6 | (values >> 8 & 0x003F003F003F003F);
    std::uint64_t groups = (pairs & 0x00000FFF00000FFF) << 12 | (pairs >> 16 & 0x00000FFF00000FFF);
    std::uint64_t both = (groups & 0xFFFFFF) << 40 | (groups >> 32) << 16;
    if (std::endian::native == std::endian::little) both = __builtin_bswap64(both);
    std::memcpy(bytes, &both, 8);
}

// The longest line decode_plain_line takes: with its CR and LF it is one
// piece to the reader.
constexpr std::size_t PLAIN_LINE_CHARS = 96;
static_assert(PLAIN_LINE_CHARS + 1 < LINE_CHARS && PLAIN_LINE_CHARS + 8 <= INPUT_CARRY);

// How long the line end at `chars` is: 1 for LF, 2 for CR LF, 0 if there is
// none among the `available` bytes.
std::size_t line_end_length(const unsigned char* chars, std::size_t available) {
    if (available >= 1 && chars[0] == '\n') return 1;
    if (available >= 2 && chars[0] == 0x0D && chars[1] == '\n') return 2;
    return 0;
}

// Decodes the next line straight from the reader's buffer if it is plain:
// at most PLAIN_LINE_CHARS characters "0" to "o", in whole eights, then LF
// or CR LF. read_line would deliver such a line as one piece, and
// decode_piece would give the same bytes for it. Returns false, having
// taken nothing, for any other line.
bool decode_plain_line(InputStream* in, OutputStream* out) {
    for (bool read_on = false;; read_on = true) {
        const unsigned char* line = in->buffer + in->next;
        std::size_t available = in->end - in->next;
        unsigned char bytes[PLAIN_LINE_CHARS / 4 * 3 + 2];
        std::size_t p = 0, n = 0;
        std::uint64_t word;
        while (p < PLAIN_LINE_CHARS && p + 8 <= available && all_six_bit(word = load_eight(line + p))) {
            pack_two_groups(word, bytes + n);
            p += 8;
            n += 6;
        }
        if (std::size_t end = line_end_length(line + p, available - p)) {
            output_bytes(out, bytes, n);
            in->next += p + end;
            return true;
        }
        // The line may go on in the next block: carry it over, once.
        bool cut_short = p < PLAIN_LINE_CHARS && p + 8 > available;
        if (read_on || !cut_short || !input_read_on(in)) return false;
    }
}

}  // namespace

void decode_piece(const char* piece, std::size_t stored, OutputStream* out) {
    const char* zero = static_cast<const char*>(std::memchr(piece, '\0', stored));
    std::size_t text = zero ? static_cast<std::size_t>(zero - piece) : stored;
    std::size_t p = 0;
    while (p < text && piece[p] != '\n') {
        // Plain groups, the bulk of any encoded file, eight characters at a time.
        std::uint64_t word;
        while (p + 8 <= text && all_six_bit(word = load_eight(piece + p))) {
            unsigned char bytes[8];
            pack_two_groups(word, bytes);
            output_few(out, bytes, 6);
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
