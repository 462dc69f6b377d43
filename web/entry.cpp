// The page's calls into quelp. Each starts a program's own run, as its
// command line would, on the file the page chose, so that the page decodes,
// encodes and words its messages exactly as the programs do. The run is
// then driven by its requests, one step at a time, from the worker's loop:
// it asks web_next what the run needs, puts the input's bytes into the
// run's own buffer and calls web_got, or keeps the bytes the run hands over
// and calls web_wrote. No call waits. A run ends through process_exit,
// which unwinds out of whichever call is running to the worker.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "cli/driver.h"
#include "encode/encoding.h"
#include "encode_cli/driver.h"
#include "format/format.h"
#include "platform/browser.h"
#include "platform/platform.h"

// What the run asks the page to do next: little-endian, 24 bytes, as the
// worker reads it from the module's memory.
struct WebRequest {
    std::int32_t step;    // WEB_READ, WEB_READ_AT or WEB_WRITE
    std::uint32_t bytes;  // where the read bytes go, or the bytes to write
    std::uint32_t size;   // bytes asked for, or bytes to write
    std::uint32_t unused;
    double offset;  // WEB_READ_AT: where in the input the bytes begin
};
static_assert(sizeof(WebRequest) == 24 && alignof(WebRequest) == 8, "the worker reads it at fixed places");

constexpr std::int32_t WEB_READ = 0;     // the next bytes of the input
constexpr std::int32_t WEB_READ_AT = 1;  // the bytes at `offset`
constexpr std::int32_t WEB_WRITE = 2;    // `size` bytes for the output

namespace {

// The arguments of the run, and the run itself, kept in static storage: the
// drivers keep the arguments' words, and a run ends by unwinding, past any
// destructor.
std::string program, input, name_option, width_option, output_option, end = "--";
std::string lf_option = "--lf", exact_option = "--exact", repair_option = "--repair";
char* arguments[9];

enum class Program { Quelp, QuelpEncode };
Program running;
WebRequest request;

std::uint32_t address_of(const void* bytes) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes));
}

// The page's form of a request of quelp's run.
const WebRequest* ask(const DecodingRequest& asked) {
    std::int32_t step = asked.step == DecodingStep::Read ? WEB_READ : WEB_WRITE;
    request = WebRequest{step, address_of(asked.bytes), static_cast<std::uint32_t>(asked.size), 0, 0};
    return &request;
}

// The page's form of a request of quelp-encode's run.
const WebRequest* ask(const EncodingRequest& asked) {
    if (asked.step == EncodingStep::Write) {
        request = WebRequest{WEB_WRITE, address_of(asked.text), static_cast<std::uint32_t>(asked.size), 0, 0};
    } else {
        std::int32_t step = asked.step == EncodingStep::Read ? WEB_READ : WEB_READ_AT;
        request = WebRequest{step, address_of(asked.bytes), static_cast<std::uint32_t>(asked.size), 0,
                             static_cast<double>(asked.offset)};
    }
    return &request;
}

void start_quelp_encode(const char* input_name, int argc) {
    browser_choose_input(input_name);
    arguments[argc] = nullptr;
    running = Program::QuelpEncode;
    quelp_encode_start(argc, arguments);
}

}  // namespace

extern "C" {

// quelp INPUT: the output name comes from the name line.
EMSCRIPTEN_KEEPALIVE void web_decode(const char* input_name) {
    browser_choose_input(input_name);
    program = "quelp";
    input = input_name;
    arguments[0] = program.data();
    arguments[1] = input.data();
    arguments[2] = nullptr;
    running = Program::Quelp;
    quelp_start(2, arguments);
}

// quelp-encode --name=NAME --width=WIDTH [--lf] [--exact] --output=OUTPUT -- INPUT
EMSCRIPTEN_KEEPALIVE void web_encode(const char* input_name, const char* name_line, const char* output_name,
                                     unsigned width, int lf, int exact) {
    program = "quelp-encode";
    name_option = std::string("--name=") + name_line;
    width_option = "--width=" + std::to_string(width);
    output_option = std::string("--output=") + output_name;
    input = input_name;
    int argc = 0;
    arguments[argc++] = program.data();
    arguments[argc++] = name_option.data();
    arguments[argc++] = width_option.data();
    if (lf) arguments[argc++] = lf_option.data();
    if (exact) arguments[argc++] = exact_option.data();
    arguments[argc++] = output_option.data();
    arguments[argc++] = end.data();
    arguments[argc++] = input.data();
    start_quelp_encode(input_name, argc);
}

// quelp-encode --repair --output=OUTPUT -- INPUT: the well-formed text of
// a damaged one, which the worker then decodes.
EMSCRIPTEN_KEEPALIVE void web_repair(const char* input_name, const char* output_name) {
    program = "quelp-encode";
    output_option = std::string("--output=") + output_name;
    input = input_name;
    int argc = 0;
    arguments[argc++] = program.data();
    arguments[argc++] = repair_option.data();
    arguments[argc++] = output_option.data();
    arguments[argc++] = end.data();
    arguments[argc++] = input.data();
    start_quelp_encode(input_name, argc);
}

// What the run asks next. It never asks for nothing: it ends instead,
// inside this call or web_got or web_wrote.
EMSCRIPTEN_KEEPALIVE const WebRequest* web_next() {
    return running == Program::Quelp ? ask(quelp_next()) : ask(quelp_encode_next());
}

// After a read: the count of bytes put at the request's `bytes`, all that
// were asked for or fewer where the input ends; -1 if the read failed.
EMSCRIPTEN_KEEPALIVE void web_got(int count) {
    if (count < 0) browser_tell_read_failed();
    if (running == Program::Quelp)
        quelp_got(count);
    else
        quelp_encode_got(count);
}

// After a write: whether the page kept the bytes.
EMSCRIPTEN_KEEPALIVE void web_wrote(int kept) {
    if (running == Program::Quelp)
        quelp_wrote(kept != 0);
    else
        quelp_encode_wrote(kept != 0);
}

// What quelp-encode says of a name line, for the page to show while it is
// typed: the run itself (web_encode) checks it again and has the last word.
EMSCRIPTEN_KEEPALIVE void web_check_name(const char* name_line) { check_name_line(name_line); }

// `name` as the page shows it, by the rule that shows the output's name
// (browser_show_name): the text that the result points to lasts until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* web_show_name(const char* name) {
    static std::string shown;
    browser_show_name(name, &shown);
    return shown.c_str();
}

// The format's numbers the page shows and checks (format/format.h):
// 0 the narrowest data line, 1 the widest, 2 the width where none is asked
// for, 3 the longest name line quelp-encode writes, 4 the most characters
// one read of a line takes; 0 for any other.
EMSCRIPTEN_KEEPALIVE unsigned web_format_fact(int which) {
    switch (which) {
        case 0:
            return SHORTEST_WIDTH;
        case 1:
            return LONGEST_WIDTH;
        case 2:
            return DEFAULT_WIDTH;
        case 3:
            return LONGEST_LINE;
        case 4:
            return static_cast<unsigned>(LINE_READ);
        default:
            return 0;
    }
}
}
