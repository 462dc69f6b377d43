// The decoder's wide steps: the two loops that see every byte of a plain
// line, done as many bytes at a time as the CPU allows. Each CPU family
// has its own file; the build chooses it.
#pragma once

#include <cstddef>

// Where the first of `size` bytes that is below 0x20 stands, or `size` if
// none is. The three controls and the zero byte are all below 0x20.
std::size_t find_below_blank(const unsigned char* bytes, std::size_t size);

// Whether decode_wide_groups does anything on this CPU. Asked once.
bool wide_groups_available();

// Decodes the characters at `chars` as plain groups while they lie in "0"
// to "o", sixteen at a time and then the whole groups left, taking at most
// `size` of them. Puts the bytes at `bytes`, and may overwrite up to
// thirteen bytes after them. Returns how many characters it took: a
// multiple of four, and always 0 where wide_groups_available says false.
std::size_t decode_wide_groups(const char* chars, std::size_t size, unsigned char* bytes);
