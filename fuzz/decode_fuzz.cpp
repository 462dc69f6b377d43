// Fuzz target: arbitrary bytes through the line reader and the decoder,
// compared with the plain model. The input comes through a pipe that stays
// open and answers a read past its bytes with a failure, so a read after a
// 0x1A, which must never happen, shows. The output is a scratch file that
// the target empties and reuses for every run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/line_decoder.h"
#include "model.h"

namespace {

int scratch_file() {
    std::FILE* file = std::tmpfile();
    if (!file) std::abort();
    return fileno(file);
}

std::string contents(int fd) {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(fd, chunk, sizeof chunk, at)) > 0; at += got) bytes.append(chunk, got);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int output = scratch_file();
    int input[2];
    if (size > 65536 || pipe(input) != 0 || fcntl(input[0], F_SETFL, O_NONBLOCK) != 0 ||
        write(input[1], data, size) != static_cast<ssize_t>(size) || ftruncate(output, 0) != 0 ||
        lseek(output, 0, SEEK_SET) != 0)
        std::abort();

    InputStream in;
    input_start(&in, input[0]);
    OutputStream out;
    output_start(&out, output);
    decode(&in, &out);
    if (!output_flush(&out)) std::abort();
    // Without a 0x1A the reader reads on until the pipe has nothing more.
    bool ends_itself = std::memchr(data, 0x1A, size) != nullptr;
    if (in.failed == ends_itself) std::abort();
    close(input[0]);
    close(input[1]);

    if (contents(output) != model::decode(data, size)) std::abort();
    return 0;
}
