// Fuzz target: arbitrary bytes of any length through the line reader and
// the decoder, compared with the plain model. The input is a scratch file
// whose read position afterwards tells how much was read: all of it where
// there is no 0x1A, and otherwise exactly the blocks up to the one that
// holds the first 0x1A, though a block of padding follows it, so that a
// read after a 0x1A, which must never happen, shows. The files are emptied
// and reused for every run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode_helpers.h"
#include "model.h"

namespace {

int scratch_file() {
    std::FILE* file = std::tmpfile();
    if (!file) std::abort();
    return fileno(file);
}

void refill(int fd, const void* bytes, std::size_t size) {
    if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int input = scratch_file(), output = scratch_file();
    const void* end_of_text = std::memchr(data, 0x1A, size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t expected_read = size;
    if (end_of_text) {
        std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end_of_text) - data);
        expected_read = (at / INPUT_BLOCK + 1) * INPUT_BLOCK;
        bytes.append(INPUT_BLOCK, 'o');
    }
    refill(input, bytes.data(), bytes.size());
    refill(output, nullptr, 0);

    bool ok = false;
    std::string decoded = decode_between(input, output, &ok);
    if (!ok) std::abort();
    if (lseek(input, 0, SEEK_CUR) != static_cast<off_t>(expected_read)) std::abort();

    if (decoded != model::decode(data, size)) std::abort();
    return 0;
}
