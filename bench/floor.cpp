// The floor: what the 512-byte system calls of a decode cost alone. Reads a
// file in blocks of 512 bytes and writes three quarters as many bytes to
// another, also in blocks of 512 bytes, doing nothing else.
//
//   floor input-file output-file
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) return 1;
    static char block[512];
    long owed = 0;  // bytes read, times three quarters, not yet written
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0) {
        owed += got * 3;
        while (owed >= 4 * 512) {
            if (write(out, block, 512) != 512) return 1;
            owed -= 4 * 512;
        }
    }
    if (owed / 4 > 0 && write(out, block, owed / 4) != owed / 4) return 1;
    return got < 0 ? 1 : 0;
}
