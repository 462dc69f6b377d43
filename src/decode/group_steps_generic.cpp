// The decoder's group steps for any CPU: eight characters at a time in a
// 64-bit word.
#include "decode/group_steps.h"
#include "decode/group_steps_words.h"

std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes) {
    return word_at_a_time::decode_plain_groups(chars, size, bytes);
}
