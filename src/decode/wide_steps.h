// The decoder's wide steps: the two loops that see every byte of a plain
// line, done as many bytes at a time as the CPU allows. Each CPU family
// has its own file; the build chooses it.
#pragma once

#include <cstddef>
#include <cstdint>

// How far past the bytes it is given a wide step may read. The bytes there
// must be readable; what they hold never changes a result.
constexpr std::size_t WIDE_OVERREAD = 32;

// Sets bit j of marks[i] where bytes[64 * i + j] is below 0x20, and clears
// it elsewhere, for `words` words: reads 64 × `words` bytes. The controls a
// line may end at (CR, LF and 0x1A) and the zero byte are all below 0x20.
void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks);

// Decodes the characters at `chars` as plain groups while they lie in "0"
// to "o", taking whole groups and at most `size` characters. Puts their
// bytes at `bytes`, and may overwrite up to WIDE_OVERREAD bytes after them.
// Returns how many characters it took, a multiple of four: where it stops
// there are fewer than four characters left, or the group there holds a
// character outside "0" to "o". May read WIDE_OVERREAD bytes past `size`.
std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes);
