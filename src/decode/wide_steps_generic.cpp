// The decoder's wide steps for any CPU: eight bytes at a time in a word.
#include "decode/wide_steps.h"
#include "decode/word_steps.h"

void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks) {
    word_steps::mark_below_blank(bytes, words, marks);
}

std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes) {
    return word_steps::decode_plain_groups(chars, size, bytes);
}
