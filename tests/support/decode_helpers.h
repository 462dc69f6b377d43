// Runs the decoding as its callers do, answering its requests: the tests
// give it bytes as a string, read from real files or from memory, and the
// decoding fuzz target its own scratch files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "decode/decoding.h"
#include "platform/platform.h"

// Carries out the decoding's requests, reading with `read(bytes, size)`
// (the count, 0 at the end, -1 for a failure) and writing with
// `write(bytes, size)` (whether it was kept), until the End. A write that
// is not kept stops it there, as quelp stops, and makes it return false.
template <typename Read, typename Write>
bool carry_decoding(Decoding* decoding, Read read, Write write) {
    for (;;) {
        DecodingRequest request = decoding_next(decoding);
        switch (request.step) {
            case DecodingStep::Read:
                decoding_got(decoding, read(request.bytes, request.size));
                break;
            case DecodingStep::Write:
                if (!write(request.bytes, request.size)) return false;
                break;
            case DecodingStep::NameLine:
                break;
            case DecodingStep::End:
                return true;
        }
    }
}

// The same between two open files, with the platform's reads and writes.
inline bool carry_decoding_between(Decoding* decoding, FileHandle input, FileHandle output) {
    return carry_decoding(
        decoding, [&](unsigned char* bytes, std::size_t size) { return file_read(input, bytes, size); },
        [&](const unsigned char* bytes, std::size_t size) { return file_write(output, bytes, size); });
}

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
    auto decoding = std::make_unique<Decoding>();
    decoding_start_at_data(decoding.get());
    bool written = carry_decoding_between(decoding.get(), input, output);
    *ok = written && !decoding_failed(decoding.get());
    if (judgement) *judgement = decoding->judgement;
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
