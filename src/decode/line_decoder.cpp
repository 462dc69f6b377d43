// The line decoder.
#include "decode/line_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "decode/wide_steps.h"

namespace {

constexpr char ZERO_RUN = '~';

// A token that begins near the end of a piece's text reads up to this many
// bytes past the piece's terminating zero byte; they read as zero bytes.
constexpr std::size_t PIECE_GUARD = 2;

// What follows a whole line's characters, as a token that runs past them
// takes it: the LF, the piece's terminating zero byte, and zero bytes.
constexpr char WHOLE_LINE_TAIL[] = {'\n', '\0', '\0'};

// A character's value: its code minus 48, signed.
int value(char c) { return static_cast<unsigned char>(c) - 48; }

// Four values make 24 bits, the first value's bits the most significant.
// The sums and the divisions (which truncate toward zero) also give the
// bytes of values outside 0 to 63; the conversions keep the low eight bits.
void decode_group(const char* group, OutputStream* out) {
    int x0 = value(group[0]), x1 = value(group[1]);
    int x2 = value(group[2]), x3 = value(group[3]);
    unsigned char* bytes = output_room(out);
    bytes[0] = static_cast<unsigned char>(4 * x0 + x1 / 16);
    bytes[1] = static_cast<unsigned char>(16 * x1 + x2 / 4);
    bytes[2] = static_cast<unsigned char>(64 * x2 + x3);
    output_put(out, 3);
}

void decode_zero_run(char count_char, OutputStream* out) {
    int count = value(count_char);
    if (count <= 0) return;
    std::size_t zeros = static_cast<std::size_t>(count);
    if (zeros > OUTPUT_SLACK) {
        output_zeros(out, zeros);
        return;
    }
    // A fixed size is cheaper to clear than a counted one.
    std::memset(output_room(out), 0, OUTPUT_SLACK);
    output_put(out, zeros);
}

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// Converts between a word and eight bytes in memory, the first byte the
// word's most significant.
std::uint64_t big_endian(std::uint64_t word) {
    return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

std::uint64_t load_eight(const char* chars) {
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
// The two bytes after them are overwritten.
void pack_two_groups(std::uint64_t values, unsigned char* bytes) {
    // Each pair of characters' 12 bits in 16, then each group's 24 bits in
    // the top of 32, its first byte highest.
    std::uint64_t pairs = (values >> 2 & 0x0FC00FC00FC00FC0) | (values & 0x003F003F003F003F);
    std::uint64_t groups = (pairs >> 4 & 0x00FFF00000FFF000) | (pairs & 0x00000FFF00000FFF);
    std::uint64_t in_order = big_endian(groups << 8);
    std::memcpy(bytes, &in_order, 4);
    std::memcpy(bytes + 3, reinterpret_cast<unsigned char*>(&in_order) + 4, 4);
}

// Packs the values of one group, the first character's in the top byte,
// into three bytes at `bytes`. The byte after them is overwritten.
void pack_group(std::uint32_t values, unsigned char* bytes) {
    std::uint32_t pairs = (values >> 2 & 0x0FC00FC0) | (values & 0x003F003F);
    std::uint32_t group = (pairs >> 4 & 0x00FFF000) | (pairs & 0x00000FFF);
    std::uint32_t in_order = std::endian::native == std::endian::big ? group << 8 : __builtin_bswap32(group << 8);
    std::memcpy(bytes, &in_order, 4);
}

// The same test as six_bit_values, for the four characters of a group.
bool six_bit_group(const char* chars, std::uint32_t* values) {
    std::uint32_t word;
    std::memcpy(&word, chars, 4);
    if (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    *values = word - 0x01010101u * '0';
    return (*values & 0xC0C0C0C0u) == 0;
}

// Decodes the tokens that begin among the `text` characters at `chars`. A
// token that runs past them takes the characters that follow at `tail`.
// Plain groups, the bulk of any encoded file, go sixteen characters at a
// time where `wide` says the CPU can, then eight, straight into the
// stream; every other token goes by itself, and then the loop looks for
// plain characters again.
void decode_text(const char* chars, std::size_t text, const char* tail, bool wide, OutputStream* out) {
    // A piece's worth of plain groups, and the bytes the last step
    // overwrites, fit in the stream's slack.
    static_assert(PIECE_CHARS / 4 * 3 + 16 <= OUTPUT_SLACK);
    std::size_t p = 0;
    if (wide) {
        // Most lines are plain groups to the end, and end here; the loop's
        // own steps cost more per line than this one call.
        p = decode_wide_groups(chars, text, output_room(out));
        output_put(out, p / 4 * 3);
        if (p == text) return;
    }
    while (p < text) {
        unsigned char* bytes = output_room(out);
        std::size_t n = 0;
        if (wide) {
            std::size_t taken = decode_wide_groups(chars + p, text - p, bytes);
            p += taken;
            n = taken / 4 * 3;
        }
        std::uint64_t values;
        while (p + 8 <= text && six_bit_values(load_eight(chars + p), &values)) {
            pack_two_groups(values, bytes + n);
            n += 6;
            p += 8;
        }
        std::uint32_t group;
        if (p + 4 <= text && six_bit_group(chars + p, &group)) {
            pack_group(group, bytes + n);
            n += 3;
            p += 4;
        }
        output_put(out, n);
        if (p >= text) break;
        if (chars[p] == ZERO_RUN) {
            decode_zero_run(p + 1 < text ? chars[p + 1] : tail[0], out);
            p += 2;
        } else if (p + 4 <= text) {
            decode_group(chars + p, out);
            p += 4;
        } else {
            char odd_group[4];
            std::size_t inside = text - p;
            std::memcpy(odd_group, chars + p, inside);
            std::memcpy(odd_group + inside, tail, 4 - inside);
            decode_group(odd_group, out);
            p += 4;
        }
    }
}

// Decodes one piece: `stored` characters at `piece`, then a zero byte and
// PIECE_GUARD more zero bytes. Its text ends at its first zero byte, or
// else at its LF, which only ever comes last.
void decode_piece(const char* piece, std::size_t stored, bool wide, OutputStream* out) {
    const char* zero = static_cast<const char*>(std::memchr(piece, '\0', stored));
    std::size_t text = zero ? static_cast<std::size_t>(zero - piece) : stored;
    if (!zero && piece[stored - 1] == '\n') --text;
    decode_text(piece, text, piece + text, wide, out);
}

}  // namespace

void decode(InputStream* in, OutputStream* out) {
    static_assert(sizeof WHOLE_LINE_TAIL == PIECE_GUARD + 1);
    char piece[PIECE_SIZE + PIECE_GUARD];
    bool wide = wide_groups_available();
    while (!out->failed) {
        WholeLine line;
        if (take_whole_line(in, &line)) {
            decode_text(line.chars, line.size, WHOLE_LINE_TAIL, wide, out);
            continue;
        }
        std::size_t stored = read_piece(in, piece);
        if (stored == 0) return;
        for (std::size_t i = 1; i <= PIECE_GUARD; ++i) piece[stored + i] = '\0';
        decode_piece(piece, stored, wide, out);
    }
}
