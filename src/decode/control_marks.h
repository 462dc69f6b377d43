// The reader's marks: one bit for each byte of the input buffer, set where
// the byte is below 0x20, so that the reader finds a line's end, and any
// byte its rules act on, by counting zero bits. Made as many bytes at a
// time as the CPU allows; each CPU family has its own file, which the
// build chooses.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets bit j of marks[i] where bytes[64 * i + j] is below 0x20, and clears
// it elsewhere, for `words` words: reads 64 × `words` bytes. The controls a
// line may end at (CR, LF and 0x1A) and the zero byte are all below 0x20.
void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks);
