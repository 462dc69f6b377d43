// test-encode: writes the encoded form of a file to standard output, for
// making examples and benchmark inputs.
//
//   test-encode payload-file output-name [lf] [width]
//
// Lines end in CR LF unless "lf" is given, and hold at most `width`
// characters (64 unless given).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "encoder.h"

namespace {

int usage() {
    std::cerr << "usage: test-encode payload-file output-name [lf] [width]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) return usage();
    std::string line_end = "\r\n";
    std::size_t width = encoder::LINE_LENGTH;
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        char* rest = nullptr;
        unsigned long number = std::strtoul(argv[i], &rest, 10);
        if (option == "lf")
            line_end = "\n";
        else if (!option.empty() && *rest == '\0' && number >= 4)
            width = number;
        else
            return usage();
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "test-encode: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t padding;
    std::string text = std::string(argv[2]) + line_end + encoder::encode(payload, line_end, &padding, width);
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (padding > 0) std::cerr << "test-encode: " << padding << " zero bytes added to fill the last group\n";
    return std::cout.flush() ? 0 : 1;
}
