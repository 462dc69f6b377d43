// Runs the decoder through real files: the tests give it bytes as a
// string, and the decoding fuzz target its own scratch files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "decode/line_decoder.h"

// The bytes of an open file, from its start.
inline std::string file_contents(int fd) {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(fd, chunk, sizeof chunk, at)) > 0; at += got)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

// Decodes what can be read from `input`, from where it stands, as data
// lines from their first byte (no name line), into `output`, an empty
// file, and returns the bytes written; `*ok` tells whether every read and
// write went well. What the lines show of damage is noted in `judgement`,
// as for data lines after a name line that showed none.
inline std::string decode_between(FileHandle input, FileHandle output, bool* ok, Judgement* judgement = nullptr) {
    Judgement ignored;
    if (!judgement) judgement = &ignored;
    judgement_start(judgement);
    note_line_ended(judgement);
    InputStream in;
    input_start(&in, input);
    OutputStream out;
    output_start(&out, output);
    decode(&in, &out, judgement);
    *ok = output_flush(&out) && !in.failed;
    return file_contents(output);
}

// The same into an unnamed scratch file.
inline std::string decoded_from(FileHandle input, bool* ok) {
    std::FILE* output = std::tmpfile();
    if (!output) std::abort();
    std::string bytes = decode_between(input, fileno(output), ok);
    std::fclose(output);
    return bytes;
}

// Decodes `data`, read from an unnamed scratch file; a read or write that
// fails aborts the test program.
inline std::string decoded(const std::string& data) {
    std::FILE* input = std::tmpfile();
    if (!input || pwrite(fileno(input), data.data(), data.size(), 0) != static_cast<ssize_t>(data.size())) std::abort();
    bool ok = false;
    std::string bytes = decoded_from(fileno(input), &ok);
    std::fclose(input);
    if (!ok) std::abort();
    return bytes;
}
