// The decoder's wide steps: the two loops that see every byte of a plain
// line, done as many bytes at a time as the CPU allows. Each CPU family
// has its own file; the build chooses it.
#pragma once

#include <cstddef>
#include <cstdint>

// How many bytes a wide step reads from where it starts, whatever it is
// asked to take: they must be readable, and those past what it takes never
// change a result. Longer than a piece.
constexpr std::size_t WIDE_READ = 128;

// Sets bit j of marks[i] where bytes[64 * i + j] is below 0x20, and clears
// it elsewhere, for `words` words: reads 64 × `words` bytes. The controls a
// line may end at (CR, LF and 0x1A) and the zero byte are all below 0x20.
void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks);

// Decodes the characters at `chars` as plain groups while they lie in "0"
// to "o", taking whole groups and at most `size` characters, fewer than
// WIDE_READ. Puts their bytes at `bytes`, and may overwrite the bytes after
// them up to WIDE_READ bytes in all. Returns how many characters it
// took, a multiple of four: where it stops there are fewer than four
// characters left, or the group there holds a character outside "0" to
// "o". Reads WIDE_READ bytes at `chars`.
std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes);
