// Fuzz target: arbitrary bytes through the line reader and the decoder,
// compared with the plain model. Input and output are open files that the
// target empties and reuses for every run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    static int input = scratch_file(), output = scratch_file();
    if (ftruncate(input, 0) != 0 || pwrite(input, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(input, 0, SEEK_SET) != 0 || ftruncate(output, 0) != 0 || lseek(output, 0, SEEK_SET) != 0)
        std::abort();

    InputStream in;
    input_start(&in, input);
    OutputStream out;
    output_start(&out, output);
    decode(&in, &out);
    if (!output_flush(&out) || in.failed) std::abort();

    if (contents(output) != model::decode(data, size)) std::abort();
    return 0;
}
