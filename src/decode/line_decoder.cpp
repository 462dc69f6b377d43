// The line decoder.
#include "decode/line_decoder.h"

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

}  // namespace

void decode_piece(const char* piece, std::size_t stored, OutputStream* out) {
    const char* zero = static_cast<const char*>(std::memchr(piece, '\0', stored));
    std::size_t text = zero ? static_cast<std::size_t>(zero - piece) : stored;
    std::size_t p = 0;
    while (p < text && piece[p] != '\n') {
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
    std::size_t stored;
    while (!out->failed && (stored = read_line(in, piece)) > 0) {
        for (std::size_t i = 1; i <= PIECE_GUARD; ++i) piece[stored + i] = '\0';
        decode_piece(piece, stored, out);
    }
}
