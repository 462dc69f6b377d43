// The page's calls into quelp. Each starts a program's own run, as its
// command line would, on the file the page chose, so that the page decodes,
// encodes and words its messages exactly as the programs do. The run is
// then driven by its requests, one step at a time, from the worker's loop:
// it asks web_next what the run needs, puts the input's bytes into the
// run's own buffer and calls web_got, or keeps the bytes the run hands over
// and calls web_wrote. No call waits. A run ends through process_exit,
// which unwinds out of whichever call is running to the worker.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

const WebRequest* ask(std::int32_t step, const void* bytes, std::size_t size) {
    request = WebRequest{step, address_of(bytes), static_cast<std::uint32_t>(size), 0, 0};
    return &request;
}

// quelp's run reads and writes 512-byte blocks, and each request costs the
// page a turn of its loop, more than decoding the block: its reads are
// served from pieces of PIECE bytes that the page reads ahead, and its
// writes gathered into pieces that go to the page when full. Once the run
// has had the last of its input (the page's read said the end, or failed,
// or the bytes given hold a 0x1A, where the line reader stops for good), it
// may close its output at its next step, and a close can't wait for the
// page: what is gathered goes to the page first, and each later write goes
// on its own. A piece the page could not keep fails the run as the write
// would have. quelp empties its output only as it creates it, before any
// data is written.
constexpr std::size_t PIECE = 64 * 1024;
constexpr unsigned char END_OF_TEXT = 0x1A;  // as the line reader takes it (decode/line_reader.cpp)

enum class Waiting {
    Nothing,
    Piece,      // the page reads the next piece of the input into `ahead`
    Gathered,   // the page takes the gathered piece, then `asked` is written
    Handed,     // the page takes `asked`'s own bytes
    LastPiece,  // the page takes the gathered piece, the input being over
};

struct Pieces {
    unsigned char ahead[PIECE];  // read ahead
    std::size_t next, end;       // what of `ahead` the run has not had yet
    bool ended;                  // the page's last read said the end: `end_count`, 0, or -1 for a failure
    long end_count;
    bool input_over;                // the run will ask for no more input
    unsigned char gathered[PIECE];  // written by the run, not yet handed to the page
    std::size_t held;
    DecodingRequest asked;  // the run's request that waits for the page
    Waiting waiting;
};
Pieces pieces;

void start_pieces() {
    pieces.next = pieces.end = pieces.held = 0;
    pieces.ended = pieces.input_over = false;
    pieces.waiting = Waiting::Nothing;
}

// Gives the run what it asked for of the piece read ahead.
void give_ahead() {
    std::size_t count = std::min(pieces.asked.size, pieces.end - pieces.next);
    const unsigned char* given = pieces.ahead + pieces.next;
    std::memcpy(pieces.asked.bytes, given, count);
    pieces.next += count;
    if (std::memchr(given, END_OF_TEXT, count) != nullptr) pieces.input_over = true;
    quelp_got(static_cast<long>(count));
}

// Gathers the run's write, which has room: it is kept.
void gather_asked() {
    std::memcpy(pieces.gathered + pieces.held, pieces.asked.bytes, pieces.asked.size);
    pieces.held += pieces.asked.size;
    quelp_wrote(true);
}

// The run's requests, answered from the pieces until one needs the page.
const WebRequest* next_of_quelp() {
    if (pieces.waiting == Waiting::Handed) return ask(WEB_WRITE, pieces.asked.bytes, pieces.asked.size);
    for (;;) {
        if (pieces.input_over && pieces.held > 0) {
            pieces.waiting = Waiting::LastPiece;
            return ask(WEB_WRITE, pieces.gathered, pieces.held);
        }
        pieces.asked = quelp_next();
        if (pieces.asked.step == DecodingStep::Read) {
            if (pieces.next < pieces.end) {
                give_ahead();
            } else if (pieces.ended) {
                quelp_got(pieces.end_count);
            } else {
                pieces.waiting = Waiting::Piece;
                return ask(WEB_READ, pieces.ahead, PIECE);
            }
        } else if (!pieces.input_over && pieces.held + pieces.asked.size <= PIECE) {
            gather_asked();
        } else if (pieces.held > 0) {
            pieces.waiting = Waiting::Gathered;
            return ask(WEB_WRITE, pieces.gathered, pieces.held);
        } else {
            pieces.waiting = Waiting::Handed;
            return ask(WEB_WRITE, pieces.asked.bytes, pieces.asked.size);
        }
    }
}

void quelp_got_piece(long count) {
    pieces.waiting = Waiting::Nothing;
    if (count > 0) {
        pieces.next = 0;
        pieces.end = static_cast<std::size_t>(count);
        give_ahead();
    } else {
        pieces.ended = pieces.input_over = true;
        pieces.end_count = count;
        quelp_got(count);
    }
}

void quelp_wrote_piece(bool kept) {
    Waiting was = pieces.waiting;
    pieces.waiting = Waiting::Nothing;
    if (was == Waiting::Handed || !kept) {
        quelp_wrote(kept);
        return;
    }
    pieces.held = 0;
    if (was == Waiting::LastPiece) return;
    if (!pieces.input_over && pieces.asked.size <= PIECE)
        gather_asked();
    else
        pieces.waiting = Waiting::Handed;  // its own bytes go next
}

// The page's form of a request of quelp-encode's run, whose reads and
// writes are large already.
const WebRequest* ask(const EncodingRequest& asked) {
    if (asked.step == EncodingStep::Write) return ask(WEB_WRITE, asked.text, asked.size);
    std::int32_t step = asked.step == EncodingStep::Read ? WEB_READ : WEB_READ_AT;
    request = WebRequest{step, address_of(asked.bytes), static_cast<std::uint32_t>(asked.size), 0,
                         static_cast<double>(asked.offset)};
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
    start_pieces();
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
    return running == Program::Quelp ? next_of_quelp() : ask(quelp_encode_next());
}

// After a read: the count of bytes put at the request's `bytes`, all that
// were asked for or fewer where the input ends; -1 if the read failed.
EMSCRIPTEN_KEEPALIVE void web_got(int count) {
    if (count < 0) browser_tell_read_failed();
    if (running == Program::Quelp)
        quelp_got_piece(count);
    else
        quelp_encode_got(count);
}

// After a write: whether the page kept the bytes.
EMSCRIPTEN_KEEPALIVE void web_wrote(int kept) {
    if (running == Program::Quelp)
        quelp_wrote_piece(kept != 0);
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
