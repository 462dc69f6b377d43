// The choice of tokens: turns bytes into groups and zero runs that quelp
// decodes back into the same bytes, laid out in lines by layout.h. It does
// no input or output of its own; the sequence in encoding.h hands it the
// input in pieces and empties its text block after each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/layout.h"
#include "encode/planner.h"
#include "format/format.h"

// The most input bytes one call of encode may take, and the most text it
// may add. Every token covers at least one byte; a run is two characters,
// with at most one line end (two more) before it, and a group four, with
// at most one line end, for three bytes. So no byte costs more than four
// characters, counting the bytes carried from earlier calls (a group in
// progress, zeros not yet placed); the end adds one more group and line end.
constexpr std::size_t ENCODE_PIECE = std::size_t{32} * 1024;
constexpr std::size_t CARRIED_BYTES = 2 + 2 * LONGEST_RUN + 2;
constexpr std::size_t ENCODED_ROOM = 4 * (ENCODE_PIECE + CARRIED_BYTES) + 8;

struct Encoder {
    Layout layout;           // the text made so far, in its lines
    std::uint64_t position;  // bytes taken so far
    unsigned residue;        // zero bytes absorbed by runs so far, mod 3
    unsigned pending;        // bytes of the group in progress
    unsigned char group[3];
    bool in_run;           // inside a run of zeros whose end is not yet seen
    std::uint64_t run_at;  // that run's first zero
    unsigned fill;         // its zeros still owed to the group in progress
    std::uint64_t zeros;   // its zeros past that, not yet placed
    const Plan* plan;      // the plan followed, or none: every choice is free
};

// Starts with `text`, a block of ENCODED_ROOM characters, and no plan.
void encoder_start(Encoder* encoder, char* text, unsigned width, bool crlf);

// Follows `plan`, aimed already (plan_aim), from here on; with no plan,
// chooses freely.
void encoder_follow(Encoder* encoder, const Plan* plan);

// Takes the next `size` bytes, at most ENCODE_PIECE, and adds their text.
void encode(Encoder* encoder, const unsigned char* bytes, std::size_t size);

// The input bytes that the text made so far stands for: those taken, less
// the bytes of the group in progress and the zeros of a run not yet placed,
// which the text shows only once they are.
std::uint64_t encoder_shown(const Encoder* encoder);

// Places the zeros of a run still open, as if the input paused here; the
// planned input that follows starts at a clean point.
void encoder_settle(Encoder* encoder);

// Ends the text: places what is left, fills the last group with zero bytes
// and ends the last line. Returns its padding: how many zero bytes the
// decoded file gains.
int encoder_finish(Encoder* encoder);
