// The text line reader.
#include "decode/line_reader.h"

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char END_OF_TEXT = 0x1A;

// Takes the next block from the file. Returns false once the input has ended.
bool refill(InputStream* in) {
    if (in->ended) return false;
    long got = file_read(in->file, in->block, INPUT_BLOCK);
    if (got <= 0) {
        in->ended = true;
        in->failed = got < 0;
        return false;
    }
    in->next = 0;
    in->count = static_cast<std::size_t>(got);
    return true;
}

}  // namespace

bool input_open(InputStream* in, const char* name) {
    FileHandle file = file_open_read(name);
    if (file == NO_FILE) return false;
    input_start(in, file);
    return true;
}

void input_start(InputStream* in, FileHandle file) {
    in->file = file;
    in->ended = false;
    in->failed = false;
    in->next = 0;
    in->count = 0;
}

std::size_t read_line(InputStream* in, char* line) {
    std::size_t stored = 0;
    while (stored < LINE_CHARS) {
        if (in->next == in->count && !refill(in)) break;
        unsigned char byte = in->block[in->next++];
        if (byte == CR) continue;
        if (byte == END_OF_TEXT) {
            in->ended = true;
            in->next = in->count;
            break;
        }
        line[stored++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    line[stored] = '\0';
    return stored;
}
