// A plain model of reading and decoding an encoded file, written for
// obviousness rather than speed: the reader byte by byte, the decoder step
// by step on a buffer of its own. The fuzz targets compare quelp with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace model {

// The pieces a reader delivers: CR bytes dropped, the input ended by the
// first 0x1A, each piece at most 99 characters and ended by the LF of its
// line where that fits.
inline std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\r') continue;
        if (c == '\x1a') break;
        if (piece.size() == 99) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += c;
        if (c == '\n') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// Appends the bytes one piece stands for. The buffer holds the piece, a
// terminating zero byte, and zero bytes after it.
inline void decode_piece(const std::string& piece, std::string* out) {
    unsigned char buffer[128] = {};
    std::memcpy(buffer, piece.data(), piece.size());
    auto value = [&](std::size_t i) { return static_cast<int>(buffer[i]) - 48; };
    std::size_t p = 0;
    for (;;) {
        std::size_t text = std::strlen(reinterpret_cast<const char*>(buffer));
        if (p >= text) return;
        if (buffer[p] == '\n') return;
        if (buffer[p] == '~') {
            for (int n = value(p + 1); n > 0; --n) *out += '\0';
            p += 2;
        } else {
            int x0 = value(p), x1 = value(p + 1), x2 = value(p + 2), x3 = value(p + 3);
            p += 4;
            *out += static_cast<char>(static_cast<unsigned char>(4 * x0 + x1 / 16));
            *out += static_cast<char>(static_cast<unsigned char>(16 * x1 + x2 / 4));
            *out += static_cast<char>(static_cast<unsigned char>(64 * x2 + x3));
        }
    }
}

// The bytes a whole input decodes to, its first `skip` pieces (such as a
// name line) not decoded.
inline std::string decode(const std::uint8_t* data, std::size_t size, std::size_t skip = 0) {
    std::string out;
    std::vector<std::string> all = pieces(data, size);
    for (std::size_t i = skip; i < all.size(); ++i) decode_piece(all[i], &out);
    return out;
}

inline std::string decode(const std::string& text, std::size_t skip = 0) {
    return decode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), skip);
}

// What a file's text stands for, after its name line.
inline std::string decode_after_name(const std::string& text) { return decode(text, 1); }

}  // namespace model
