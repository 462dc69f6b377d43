// The platform services in a browser, where quelp runs in the page's Web
// Worker: there is one input, the file the user chose; one output, the
// download (or the file the user chose to save to); and the standard
// streams, whose bytes the worker shows as the messages. Nothing else
// exists: no other file can be opened, none exists, and there is no
// keyboard to answer a question.
//
// Every call here returns at once. The input's bytes and the output's are
// not read or written here: the run asks for each read and write as a
// request, which the page answers into the run's own buffers and from them
// (web/entry.cpp), since a browser reads a file only by a promise, which a
// call made from inside the module can't wait for. Ending the process
// unwinds to the worker's call, which takes the exit status.
#include "platform/browser.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

// What the worker provides (web/library.js, each synchronous).
extern "C" {
// The input's size in bytes.
double quelp_host_input_size();
// Starts the output, under `name`, anew.
void quelp_host_create(const char* name);
// Drops what the output holds so far.
void quelp_host_empty();
// Takes `size` bytes of a message, for standard error if `to_error`, else
// for standard output. Returns 0 if they can't be kept.
int quelp_host_say(int to_error, const void* bytes, std::size_t size);
// Notes what of the host's failed in this run: "open" (the input), "read"
// (the input) or "create" (the output, under a name that stands for no
// file). The page explains a failure by it.
void quelp_host_failed(const char* what);
// Takes what quelp's warning of damage says was seen, `sentence`, and
// whether quelp-encode --repair mends it: the page shows it above the
// result and offers the repair.
void quelp_host_damage(const char* sentence, int mendable);
// Takes the output name quelp's name line gives, before it is shown.
void quelp_host_name_line(const char* name);
// Takes the zero bytes quelp-encode says the decoded file gains, and why
// (see console_tell_padding).
void quelp_host_padding(int count, int whole, int stopped);
// Ends the run with `status`; does not return.
void quelp_host_exit(int status);
}

namespace {

const char* input_name;

}  // namespace

void browser_choose_input(const char* name) { input_name = name; }

void browser_tell_read_failed() { quelp_host_failed("read"); }

void browser_show_name(const char* name, std::string* shown) {
    shown->clear();
    for (const char* c = name; *c != '\0';) {
        char bytes[SHOWN_CHAR_MAX];
        std::size_t count;
        c += name_char_shown(c, c == name, bytes, &count);
        shown->append(bytes, count);
    }
}

FileHandle file_open_read(const char* name) {
    if (input_name == nullptr || std::strcmp(name, input_name) != 0) {
        quelp_host_failed("open");
        return NO_FILE;
    }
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
    std::string shown;
    browser_show_name(name, &shown);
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
    if (file == BROWSER_OUTPUT) quelp_host_empty();
    return true;
}

// The download is never read back.
long file_read_start(FileHandle, const char*, void*, std::size_t) { return -1; }

// The input is read through the run's requests alone (web/entry.cpp).
long file_read(FileHandle, void*, std::size_t) { return -1; }

// The messages go at once; the output is written through the run's
// requests alone.
bool file_write(FileHandle file, const void* bytes, std::size_t size) {
    if (file == console_output() || file == console_error())
        return quelp_host_say(file == console_error(), bytes, size) != 0;
    return false;
}

bool file_close(FileHandle) { return true; }

// The output is never a file on disk, so never the input.
bool file_is_same(FileHandle, const char*) { return false; }

bool files_are_same(FileHandle a, FileHandle b) { return a == b; }

bool file_is_stand_in(FileHandle) { return false; }

FileHandle console_input() { return 0; }
FileHandle console_output() { return 1; }
FileHandle console_error() { return 2; }

bool console_output_is_device() { return false; }

void console_tell_damage(const char* sentence, bool mendable) { quelp_host_damage(sentence, mendable ? 1 : 0); }

void console_tell_name_line(const char* name) { quelp_host_name_line(name); }

void console_tell_padding(int count, bool whole, bool stopped) {
    quelp_host_padding(count, whole ? 1 : 0, stopped ? 1 : 0);
}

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

long file_read_at(FileHandle, void*, std::size_t, long long) { return -1; }

// A run reads the input from its start, through its requests.
long long file_offset(FileHandle file) { return file == BROWSER_INPUT ? 0 : -1; }

// The input is only ever read from its start.
bool file_set_offset(FileHandle, long long) { return false; }
