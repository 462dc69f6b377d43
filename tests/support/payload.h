// Random bytes to encode and decode, made the same way by every test that
// needs some: runs of zero bytes, which the format treats apart, between
// bytes of every other value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>

// `size` bytes from `random`: `zero_share` percent of the steps put a run
// of zero bytes (of 1 to 5, one step in four of 1 to 300), the others one
// byte that is not zero.
inline std::string random_payload(std::mt19937& random, std::size_t size, unsigned zero_share) {
    std::string payload;
    while (payload.size() < size) {
        if (random() % 100 < zero_share) {
            std::size_t run = random() % 4 == 0 ? random() % 300 + 1 : random() % 5 + 1;
            payload.append(std::min(run, size - payload.size()), '\0');
        } else {
            payload += static_cast<char>(random() % 255 + 1);
        }
    }
    return payload;
}

// The same from a generator of its own, started from `seed`.
inline std::string random_payload(unsigned seed, std::size_t size, unsigned zero_share) {
    std::mt19937 random(seed);
    return random_payload(random, size, zero_share);
}
