// Fuzz target: the whole decoding path as a run takes it, through named
// files: open the input, take the name line, create the output, decode.
// The output must be what the plain model gives for the lines after the
// name line.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "decode/line_decoder.h"
#include "model.h"

namespace {

const char* const SCRATCH_NAMES[] = {"in.txt", "out.bin"};

std::string& scratch_folder() {
    static std::string folder;
    return folder;
}

void remove_scratch() {
    for (const char* name : SCRATCH_NAMES) unlink((scratch_folder() + "/" + name).c_str());
    rmdir(scratch_folder().c_str());
}

std::string scratch_name(const char* what) {
    if (scratch_folder().empty()) {
        char pattern[] = "/tmp/quelp-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        scratch_folder() = pattern;
        std::atexit(remove_scratch);
    }
    return scratch_folder() + "/" + what;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string input_name = scratch_name(SCRATCH_NAMES[0]), output_name = scratch_name(SCRATCH_NAMES[1]);
    std::ofstream(input_name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    InputStream in;
    if (!input_open(&in, input_name.c_str())) std::abort();
    char name_line[PIECE_SIZE];
    std::size_t stored = read_piece(&in, name_line);
    FileHandle output = file_create(output_name.c_str(), Links::Refuse);
    if (output == NO_FILE) std::abort();
    OutputStream out;
    output_start(&out, output);
    decode(&in, &out);
    if (!output_flush(&out) || !file_close(output) || in.failed) std::abort();
    file_close(in.file);

    std::ifstream result(output_name, std::ios::binary);
    std::string decoded((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    if (decoded != model::decode(data, size, stored > 0 ? 1 : 0)) std::abort();
    return 0;
}
