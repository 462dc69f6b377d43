// quelp-encode: writes the encoded form of a file to standard output, for
// making examples and benchmark inputs.
//
//   quelp-encode payload-file output-name [lf]
//
// Lines end in CR LF unless the third argument is "lf".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "encoder.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: quelp-encode payload-file output-name [lf]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "quelp-encode: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line_end = argc == 4 && std::string(argv[3]) == "lf" ? "\n" : "\r\n";
    std::size_t padding;
    std::string text = std::string(argv[2]) + line_end + encoder::encode(payload, line_end, &padding);
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (padding > 0) std::cerr << "quelp-encode: " << padding << " zero bytes added to fill the last group\n";
    return std::cout.flush() ? 0 : 1;
}
