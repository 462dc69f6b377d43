// The benchmark's yardstick for encoded size: an encoder that puts only
// whole threes of zero bytes into runs, so that every run stands where a
// group of three would, and a short end is filled with zero bytes. Writes
// the data lines of at most `width` characters, CR LF ended.
//
//   threes_encoder width < payload > text
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string line;
unsigned width;

void token(const char* characters, std::size_t size) {
    if (line.size() + size > width) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputs("\r\n", stdout);
        line.clear();
    }
    line.append(characters, size);
}

void run_token(unsigned count) {
    char run[2] = {'~', static_cast<char>('0' + count)};
    token(run, 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    width = static_cast<unsigned>(std::atoi(argv[1]));
    unsigned zeros = 0;  // whole threes of zero bytes waiting for their run
    unsigned char b[3];
    std::size_t got;
    while ((got = std::fread(b, 1, 3, stdin)) > 0) {
        for (std::size_t k = got; k < 3; ++k) b[k] = 0;
        if (got == 3 && b[0] == 0 && b[1] == 0 && b[2] == 0) {
            zeros += 3;
            if (zeros == 63) run_token(zeros), zeros = 0;
            continue;
        }
        if (zeros > 0) run_token(zeros), zeros = 0;
        char group[4] = {static_cast<char>('0' + (b[0] >> 2)), static_cast<char>('0' + ((b[0] & 3) << 4 | b[1] >> 4)),
                         static_cast<char>('0' + ((b[1] & 15) << 2 | b[2] >> 6)), static_cast<char>('0' + (b[2] & 63))};
        token(group, 4);
    }
    if (zeros > 0) run_token(zeros);
    if (!line.empty()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputs("\r\n", stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
