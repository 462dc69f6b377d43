// The floor: what the 512-byte system calls of a decode cost alone. Reads a
// file in blocks of 512 bytes and writes `payload-size` bytes to another,
// also in blocks of 512 bytes and the rest at the end, spread over the
// reads as a decoder's writes are, doing nothing else.
//
//   floor input-file output-file payload-size
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    struct stat input;
    if (in < 0 || out < 0 || fstat(in, &input) != 0) return 1;
    long long payload = std::strtoll(argv[3], nullptr, 10), encoded = input.st_size > 0 ? input.st_size : 1;
    static char block[512];
    long long read_so_far = 0, written = 0;
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0) {
        read_so_far += got;
        // Whole blocks of the payload's share of what has been read.
        long long due = static_cast<long long>(static_cast<double>(read_so_far) / encoded * payload) / 512 * 512;
        if (due > payload) due = payload / 512 * 512;
        for (; written < due; written += 512)
            if (write(out, block, 512) != 512) return 1;
    }
    for (; written + 512 <= payload; written += 512)
        if (write(out, block, 512) != 512) return 1;
    long long rest = payload - written;
    if (rest > 0 && write(out, block, static_cast<size_t>(rest)) != rest) return 1;
    return got < 0 ? 1 : 0;
}
