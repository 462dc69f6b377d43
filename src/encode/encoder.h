// The encoder's core: turns bytes into data lines that quelp decodes back
// into the same bytes. It does no input or output of its own; the caller
// hands it the input in pieces and empties its text block after each.
//
// Why the decoded length is exact whenever the payload allows it:
//
// A group always stands for three bytes and a zero run ("~" and a count,
// 1 to 63) for its count of zero bytes, and a run can only stand where a
// group has ended. So an encoding is a choice, at each maximal run of zero
// bytes, of how many of its zeros the run tokens absorb; every other byte
// goes into groups. Let A be the number of zeros absorbed so far and p the
// offset of a run's first zero. The groups before it hold p - A bytes, so
// (A - p) mod 3 of its zeros must first complete the group in progress,
// and of the r zeros left any count can be absorbed. The decoded file is
// exact when the groups hold a whole number of threes: A = L (mod 3), L
// the payload's length. Only A mod 3, the residue, matters, and at a run
// the residue c can become c (always), c + 1 (if r >= 1), or anything
// (if r >= 2).
//
// Call a residue good at a point if from there the end can still be
// reached with the residue wanted. Going back from the end, each run can
// only add good residues, never take one away (keeping c is always
// allowed), so the good sets along the input are nested: at most three
// distinct sets, changing at no more than two runs. The planner scans the
// input backwards and records those changes (a few numbers, whatever the
// input's size); it stops once every residue is good, at the latest at
// the first run of four or more zeros from the end. The encoder then reads
// forwards and, at each run, picks the shortest choice that stays good.
// It reaches an exact end exactly when one exists; when none does, it
// reaches the smallest count of added zero bytes that is possible. The
// same plan is made for a held-back window of a stream, from the residue
// the window starts with.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned SHORTEST_WIDTH = 4;
constexpr unsigned LONGEST_WIDTH = 98;  // a data line of this much reaches the DOS program in one read
constexpr unsigned LONGEST_RUN = 63;    // the count character "o"

// The most input bytes one call of encode may take, and the most text it
// may add. Every token covers at least one byte; a run is two characters,
// with at most one line end (two more) before it, and a group four, with
// at most one line end, for three bytes. So no byte costs more than four
// characters, counting the bytes carried from earlier calls (a group in
// progress, zeros not yet placed); the end adds one more group and line end.
constexpr std::size_t ENCODE_PIECE = 32 * 1024;
constexpr std::size_t CARRIED_BYTES = 2 + 2 * LONGEST_RUN + 2;
constexpr std::size_t ENCODED_ROOM = 4 * (ENCODE_PIECE + CARRIED_BYTES) + 8;

// A set of residues mod 3, bit c for residue c.
using Residues = unsigned;
constexpr Residues EVERY_RESIDUE = 7;

// Where a chain of good sets changes: at the run that begins at `offset`,
// the good set before it is `before` and after it `after`.
struct Growth {
    std::uint64_t offset;
    Residues before, after;
};

// The good sets for one target: an end with `padding` zero bytes added.
struct Chain {
    Residues last;  // good after the last run: the one residue wanted at the end
    Residues good;  // good before the earliest run scanned so far
    int growths;
    Growth growth[3];  // in the order found, from the end backwards
};

// The plan for one input, or for the held-back end of a stream.
struct Plan {
    Chain chain[3];         // by the zero bytes the end adds: 0, 1 or 2
    bool in_run;            // the scan, going backwards, is inside a run of zeros
    std::uint64_t run_end;  // offset just past that run's last zero
};

// Starts a plan for input that ends at offset `end`.
void plan_start(Plan* plan, std::uint64_t end);

// Scans `size` bytes that begin at `offset`. Blocks come from the end
// backwards, each ending where the one before began.
void plan_scan(Plan* plan, const unsigned char* bytes, std::size_t size, std::uint64_t offset);

// Tells whether the plan needs no earlier bytes: an exact end can be
// reached from any residue.
bool plan_settled(const Plan* plan);

// Ends the scan at `start`, the offset where the planned input begins.
void plan_finish(Plan* plan, std::uint64_t start);

// The fewest zero bytes the end can gain, starting at the planned input's
// beginning with residue `residue`.
int plan_padding(const Plan* plan, unsigned residue);

struct Encoder {
    char* text;              // the caller's block of ENCODED_ROOM characters
    std::size_t count;       // characters in it; the caller writes and resets them
    unsigned width;          // the longest data line
    bool crlf;               // lines end in CR LF, else in LF
    unsigned line;           // characters in the line being filled
    std::uint64_t position;  // bytes taken so far
    unsigned residue;        // zero bytes absorbed by runs so far, mod 3
    unsigned pending;        // bytes of the group in progress
    unsigned char group[3];
    bool in_run;           // inside a run of zeros whose end is not yet seen
    std::uint64_t run_at;  // that run's first zero
    unsigned fill;         // its zeros still owed to the group in progress
    std::uint64_t zeros;   // its zeros past that, not yet placed
    const Plan* plan;      // the plan followed, or none: every choice is free
    int padding;           // the chain of the plan followed
};

void encoder_start(Encoder* encoder, char* text, unsigned width, bool crlf);

// Follows `plan`'s chain for an end with `padding` added zero bytes from
// here on; with no plan, chooses freely.
void encoder_follow(Encoder* encoder, const Plan* plan, int padding);

// Takes the next `size` bytes, at most ENCODE_PIECE, and adds their text.
void encode(Encoder* encoder, const unsigned char* bytes, std::size_t size);

// Places the zeros of a run still open, as if the input paused here; the
// planned input that follows starts at a clean point.
void encoder_settle(Encoder* encoder);

// Ends the text: places what is left, fills the last group and ends the
// last line. Returns how many zero bytes the decoded file gains.
int encoder_finish(Encoder* encoder);
