// The decoder's group steps: the fast forms of decode_group (in
// line_decoder.cpp), which decode the plain groups of a text as many
// characters at a time as the CPU allows. Each CPU family has its own file;
// the build chooses it.
#pragma once

#include <cstddef>

// Decodes the characters at `chars` as plain groups while they lie in "0"
// to "o", taking whole groups and at most `size` characters, fewer than
// WIDE_READ. Puts their bytes at `bytes`, and may overwrite the bytes after
// them up to WIDE_READ bytes in all. Returns how many characters it
// took, a multiple of four: where it stops there are fewer than four
// characters left, or the group there holds a character outside "0" to
// "o". Reads WIDE_READ bytes at `chars`.
std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes);
