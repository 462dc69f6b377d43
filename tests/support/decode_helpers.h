// Runs the decoder over bytes given as a string, through real files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decode/line_decoder.h"
#include "scratch.h"

// Decodes `data` as data lines from their first byte (no name line).
inline std::string decoded(const std::string& data) {
    ScratchDir dir;
    std::string input = (dir.path / "in.txt").string(), output = (dir.path / "out.bin").string();
    write_file(input, data);
    InputStream in;
    EXPECT_TRUE(input_open(&in, input.c_str()));
    OutputStream out;
    output_start(&out, file_create(output.c_str(), Links::Refuse));
    decode(&in, &out);
    EXPECT_TRUE(output_flush(&out));
    EXPECT_TRUE(file_close(out.file));
    file_close(in.file);
    return read_file(output);
}
