// Makes a payload for the benchmark: random bytes with runs of zero bytes
// of any length from 1 to 255, as in an executable's padding and tables.
// `zero-percent` of the bytes, about, lie in those runs (0 for none).
//
//   make_payload size-in-bytes seed zero-percent > payload
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::size_t size = std::strtoull(argv[1], nullptr, 10);
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    double zero_share = std::strtod(argv[3], nullptr) / 100;
    // Runs average 128 bytes; random stretches between them average
    // `stretch` bytes, so that runs make `zero_share` of the whole.
    double stretch = zero_share > 0 ? 128 * (1 - zero_share) / zero_share : 0;
    std::exponential_distribution<double> stretch_length(stretch > 0 ? 1 / stretch : 1);
    std::vector<unsigned char> bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        std::size_t random_bytes = zero_share > 0 ? static_cast<std::size_t>(stretch_length(random)) : size;
        for (std::size_t i = 0; i < random_bytes && bytes.size() < size; ++i)
            bytes.push_back(static_cast<unsigned char>(random() % 255 + 1));
        std::size_t run = random() % 255 + 1;
        if (zero_share > 0) bytes.insert(bytes.end(), std::min(run, size - bytes.size()), 0);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
