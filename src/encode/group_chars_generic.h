// The encoder's inner loops for any CPU (encode/group_chars.h).
#pragma once

#include "encode/group_chars.h"

inline void put_group_chars(const unsigned char* bytes, std::size_t groups, char* out) {
    put_group_chars_one_by_one(bytes, groups, out);
}

inline std::size_t next_zero(const unsigned char* bytes, std::size_t i, std::size_t size) {
    return next_zero_by_memchr(bytes, i, size);
}
