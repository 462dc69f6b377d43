// The page's calls into quelp. Each runs a program's own driver, as its
// command line would, on the file the page chose, so that the page decodes,
// encodes and words its messages exactly as the programs do. A run ends
// through process_exit, which unwinds to the worker (host.js).
#include <emscripten/emscripten.h>

#include <string>

#include "cli/driver.h"
#include "encode/layout.h"
#include "encode_cli/driver.h"
#include "platform/browser.h"
#include "platform/platform.h"

namespace {

// The arguments of the run. A run ends by unwinding, past any destructor,
// so they are kept from one run to the next rather than made anew.
std::string program, input, name, width_option, output, end = "--";
std::string lf_option = "--lf", exact_option = "--exact", repair_option = "--repair";

}  // namespace

extern "C" {

// quelp INPUT: the output name comes from the name line.
EMSCRIPTEN_KEEPALIVE void web_decode(const char* input_name) {
    browser_choose_input(input_name);
    program = "quelp";
    input = input_name;
    char* argv[] = {program.data(), input.data(), nullptr};
    run_quelp(2, argv);
}

// quelp-encode --name=NAME --width=WIDTH [--lf] [--exact] --output=OUTPUT -- INPUT
EMSCRIPTEN_KEEPALIVE void web_encode(const char* input_name, const char* name_line, const char* output_name,
                                     unsigned width, int lf, int exact) {
    browser_choose_input(input_name);
    program = "quelp-encode";
    name = std::string("--name=") + name_line;
    width_option = "--width=" + std::to_string(width);
    output = std::string("--output=") + output_name;
    input = input_name;
    char* argv[9];
    int argc = 0;
    argv[argc++] = program.data();
    argv[argc++] = name.data();
    argv[argc++] = width_option.data();
    if (lf) argv[argc++] = lf_option.data();
    if (exact) argv[argc++] = exact_option.data();
    argv[argc++] = output.data();
    argv[argc++] = end.data();
    argv[argc++] = input.data();
    argv[argc] = nullptr;
    run_quelp_encode(argc, argv);
}

// quelp-encode --repair --output=OUTPUT -- INPUT: the well-formed text of
// a damaged one, which the worker then decodes.
EMSCRIPTEN_KEEPALIVE void web_repair(const char* input_name, const char* output_name) {
    browser_choose_input(input_name);
    program = "quelp-encode";
    output = std::string("--output=") + output_name;
    input = input_name;
    char* argv[] = {program.data(), repair_option.data(), output.data(), end.data(), input.data(), nullptr};
    run_quelp_encode(5, argv);
}

// What quelp-encode says of a name line, for the page to show while it is
// typed: the run itself (web_encode) checks it again and has the last word.
EMSCRIPTEN_KEEPALIVE void web_check_name(const char* name_line) { check_name_line(name_line); }

// The narrowest data line quelp-encode makes, or with `longest` the widest:
// the page offers that range and says so.
EMSCRIPTEN_KEEPALIVE unsigned web_width_limit(int longest) { return longest ? LONGEST_WIDTH : SHORTEST_WIDTH; }

// The address of a call, for the worker to find it in the module's table:
// a run that writes to a file while the worker reads with FileReaderSync
// goes through WebAssembly.promising on the module's own function, which
// the table holds (host.js, run).
EMSCRIPTEN_KEEPALIVE void* web_call_address(int which) {
    if (which == 0) return reinterpret_cast<void*>(&web_decode);
    return reinterpret_cast<void*>(&web_encode);
}
}
