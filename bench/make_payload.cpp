// Makes a program-like payload for the benchmark: random bytes with runs of
// zero bytes, as in an executable's padding. About one eight-byte draw in
// 512 starts a run of 1 to 255 zero bytes, so runs make about 3% of it.
//
//   make_payload size-in-bytes seed > payload
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::size_t size = std::strtoull(argv[1], nullptr, 10);
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    std::vector<unsigned char> bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        std::uint64_t draw = random();
        if (draw % 512 == 0) {
            std::size_t run = (draw >> 16) % 255 + 1;
            bytes.insert(bytes.end(), std::min(run, size - bytes.size()), 0);
        } else {
            for (int i = 0; i < 8 && bytes.size() < size; ++i, draw >>= 8) bytes.push_back(draw & 0xFF);
        }
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
