// The platform services in a browser, where quelp runs in the page's Web
// Worker: there is one input, the file the user chose, read in order or at
// an offset through the worker (which takes it from the disk in chunks);
// one output, gathered by the worker as the download; and the standard
// streams, whose bytes the worker shows as the messages. Nothing else
// exists: no other file can be opened, none exists, and there is no
// keyboard to answer a question. Ending the process unwinds to the worker's
// call (web/host.js), which takes the exit status.
#include "platform/browser.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

// What the worker provides (web/host.js).
extern "C" {
// Reads up to `size` bytes of the input at `offset` into `buffer`: the
// count, 0 at the end, or -1 when the file can't be read.
long quelp_host_read(void* buffer, std::size_t size, double offset);
// The input's size in bytes.
double quelp_host_input_size();
// Starts the output, under `name`, anew.
void quelp_host_create(const char* name);
// Drops what the output holds so far.
void quelp_host_empty();
// Takes `size` bytes of a message, for standard error if `to_error`, else
// for standard output. Returns 0 if they can't be kept.
int quelp_host_say(int to_error, const void* bytes, std::size_t size);
// Takes `size` bytes for the output. Returns 0 if they can't be kept.
int quelp_host_write(const void* bytes, std::size_t size);
// Whether the output goes to a file on disk, and is then sent with
// quelp_host_write_waiting: the module waits, suspended, while each piece
// is written.
int quelp_host_output_waits();
int quelp_host_write_waiting(const void* bytes, std::size_t size);
// Notes what of the host's failed in this run: "open" (the input), "read"
// (the input) or "create" (the output, under a name that stands for no
// file). The page explains a failure by it.
void quelp_host_failed(const char* what);
// Takes what quelp's warning of damage says was seen, `sentence`, and
// whether quelp-encode --repair mends it: the page shows it above the
// result and offers the repair.
void quelp_host_damage(const char* sentence, int mendable);
// Ends the run with `status`; does not return.
void quelp_host_exit(int status);
}

namespace {

// Reads and writes go to the worker in large pieces: a call out of the
// module for each 512-byte block would cost more than the decoding.
constexpr std::size_t PIECE = 64 * 1024;

const char* input_name;
bool output_waits;
struct {
    long long position;  // in the file, of the end of what was read ahead
    std::size_t next, end;
    unsigned char bytes[PIECE];
} ahead;

struct {
    std::size_t count;
    unsigned char bytes[PIECE];
} gathered;

bool send(const void* bytes, std::size_t size) {
    return (output_waits ? quelp_host_write_waiting(bytes, size) : quelp_host_write(bytes, size)) != 0;
}

bool send_gathered() {
    if (gathered.count == 0) return true;
    bool kept = send(gathered.bytes, gathered.count);
    gathered.count = 0;
    return kept;
}

}  // namespace

void browser_choose_input(const char* name) {
    input_name = name;
    ahead.position = 0;
    ahead.next = ahead.end = 0;
}

FileHandle file_open_read(const char* name) {
    if (input_name == nullptr || std::strcmp(name, input_name) != 0) {
        quelp_host_failed("open");
        return NO_FILE;
    }
    ahead.position = 0;
    ahead.next = ahead.end = 0;
    return BROWSER_INPUT;
}

bool file_exists(const char*) { return false; }

// The output is a download, made under any name a file could have: not
// under the names that stand for a directory. The page offers it under the
// name as a message shows it, every invisible character a "?", so that the
// name the user sees before saving is the name saved.
FileHandle file_open_write(const char* name, Links) {
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        quelp_host_failed("create");
        return NO_FILE;
    }
    gathered.count = 0;
    output_waits = quelp_host_output_waits() != 0;
    std::string shown;
    for (const char* c = name; *c != '\0';) {
        char bytes[SHOWN_CHAR_MAX];
        std::size_t count;
        c += name_char_shown(c, c == name, bytes, &count);
        shown.append(bytes, count);
    }
    quelp_host_create(shown.c_str());
    return BROWSER_OUTPUT;
}

// No file exists before the download: each is new.
FileHandle file_create_new(const char* name, bool* taken) {
    *taken = false;
    return file_open_write(name, Links::Refuse);
}

bool file_is_regular(FileHandle file) { return file == BROWSER_INPUT || file == BROWSER_OUTPUT; }

bool file_empty(FileHandle file) {
    if (file == BROWSER_OUTPUT) {
        gathered.count = 0;
        quelp_host_empty();
    }
    return true;
}

// The download is never read back.
long file_read_start(FileHandle, const char*, void*, std::size_t) { return -1; }

long file_read(FileHandle file, void* buffer, std::size_t size) {
    if (file != BROWSER_INPUT) return 0;
    // A read of a piece or more, with nothing read ahead, goes straight
    // into the caller's buffer.
    if (ahead.next == ahead.end && size >= PIECE) {
        long got = quelp_host_read(buffer, size, static_cast<double>(ahead.position));
        if (got < 0) quelp_host_failed("read");
        if (got > 0) ahead.position += got;
        return got;
    }
    if (ahead.next == ahead.end) {
        long got = quelp_host_read(ahead.bytes, PIECE, static_cast<double>(ahead.position));
        if (got < 0) quelp_host_failed("read");
        if (got <= 0) return got;
        ahead.position += got;
        ahead.next = 0;
        ahead.end = static_cast<std::size_t>(got);
    }
    std::size_t count = size < ahead.end - ahead.next ? size : ahead.end - ahead.next;
    std::memcpy(buffer, ahead.bytes + ahead.next, count);
    ahead.next += count;
    return static_cast<long>(count);
}

// The output is gathered and sent on when a piece is full and when the
// file is closed; the messages go at once.
bool file_write(FileHandle file, const void* bytes, std::size_t size) {
    if (file == console_output() || file == console_error())
        return quelp_host_say(file == console_error(), bytes, size) != 0;
    if (file != BROWSER_OUTPUT) return false;
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    // Whole pieces, with nothing gathered before them, go as they are.
    while (gathered.count == 0 && size >= PIECE) {
        if (!send(next, PIECE)) return false;
        next += PIECE;
        size -= PIECE;
    }
    while (size > 0) {
        std::size_t count = size < PIECE - gathered.count ? size : PIECE - gathered.count;
        std::memcpy(gathered.bytes + gathered.count, next, count);
        gathered.count += count;
        next += count;
        size -= count;
        if (gathered.count == PIECE && !send_gathered()) return false;
    }
    return true;
}

bool file_close(FileHandle file) { return file != BROWSER_OUTPUT || send_gathered(); }

// The output is never a file on disk, so never the input.
bool file_is_same(FileHandle, const char*) { return false; }

bool files_are_same(FileHandle a, FileHandle b) { return a == b; }

bool file_is_stand_in(FileHandle) { return false; }

FileHandle console_input() { return 0; }
FileHandle console_output() { return 1; }
FileHandle console_error() { return 2; }

bool console_output_is_device() { return false; }

void console_tell_damage(const char* sentence, bool mendable) { quelp_host_damage(sentence, mendable ? 1 : 0); }

bool file_is_device(FileHandle) { return false; }

// The page's one input and its download stand for the standard streams too.
FileHandle standard_input_as_file() { return input_name ? file_open_read(input_name) : NO_FILE; }
FileHandle standard_output_as_file() { return file_open_write("-", Links::Follow); }

bool file_is_terminal(FileHandle) { return false; }

bool same_terminal(FileHandle, FileHandle) { return false; }

void terminal_discard_input(FileHandle) {}

FileHandle controlling_terminal_open() { return NO_FILE; }

int console_read_key(FileHandle, FileHandle) { return CONSOLE_ENDED; }

void process_start() {}

void process_exit(int status) {
    quelp_host_exit(status);
    __builtin_unreachable();
}

long long file_regular_size(FileHandle file) {
    return file == BROWSER_INPUT ? static_cast<long long>(quelp_host_input_size()) : -1;
}

long file_read_at(FileHandle file, void* buffer, std::size_t size, long long offset) {
    if (file != BROWSER_INPUT) return -1;
    long got = quelp_host_read(buffer, size, static_cast<double>(offset));
    if (got < 0) quelp_host_failed("read");
    return got;
}

long long file_offset(FileHandle file) {
    if (file != BROWSER_INPUT) return -1;
    return ahead.position - static_cast<long long>(ahead.end - ahead.next);
}

bool file_set_offset(FileHandle file, long long offset) {
    if (file != BROWSER_INPUT || offset < 0) return false;
    ahead.position = offset;
    ahead.next = ahead.end = 0;
    return true;
}
