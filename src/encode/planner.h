// The planner: reads an input backwards from its end and keeps the few
// numbers that tell the encoder, at each run of zero bytes, which choices
// keep an exact end within reach. Its one question for the encoder is
// plan_allowed_after; the rest builds the plan.
//
// Why the decoded length is exact whenever the input allows it
// ------------------------------------------------------------
// A group always stands for three bytes, and a zero run ("~" and a count,
// 1 to 63) for its count of zero bytes; a run can only stand where a group
// has ended. So an encoding is a choice, at each maximal run of zero bytes,
// of how many of its zeros the run tokens absorb; every other byte goes
// into groups. Let A be the number of zeros absorbed so far, L the input's
// length, and p the offset of a run's first zero. The groups before it hold
// p - A bytes, so (A - p) mod 3 of its zeros must first complete the group
// in progress, and of the r zeros left any count can be absorbed. The
// decoded file is exact when the groups hold a whole number of threes,
// A = L (mod 3). Only A mod 3, the residue, matters, and at a run the
// residue c can become c (always), c + 1 (if r >= 1), or anything (if
// r >= 2).
//
// Call a residue good at a point if from there the end can still be
// reached with the residue wanted. Going back from the end, each run can
// only add good residues, never take one away (keeping c is always
// allowed), so the good sets along the input are nested: at most three
// distinct sets, changing at no more than two runs. The planner scans the
// input backwards and records those changes, its growths (a few numbers,
// whatever the input's size); it stops once every residue is good, at the
// latest at the first run of four or more zeros from the end, for most
// files within the last block read (a file without such a run is read
// twice). The encoder then reads forwards and, at each run, picks the
// shortest choice that stays good. It reaches an exact end exactly when
// one exists, in constant memory; when none does, the planner keeps the
// same chain for the ends with one and with two zero bytes added, and the
// encoder reaches the fewest that is possible. The tests check this
// against a search that tries every token at every position, for every
// input of zeros and letters up to 13 bytes.
//
// A stream can't be read twice: the same plan is made for its held-back
// end only (see encoding.h), from the residue the earlier bytes left. Its
// decoded length is then exact whenever those last bytes allow it; a run
// of four or more zero bytes among them always does.
#pragma once

#include <cstddef>
#include <cstdint>

// A set of residues mod 3, bit c for residue c.
using Residues = unsigned;
constexpr Residues EVERY_RESIDUE = 7;

// Where a chain of good sets changes: at the run that begins at `offset`,
// the good set before it is `before` and after it `after`.
struct Growth {
    std::uint64_t offset;
    Residues before, after;
};

// The good sets for one end.
struct Chain {
    Residues last;  // good after the last run: the one residue wanted at the end
    Residues good;  // good before the earliest run scanned so far
    int growths;
    Growth growth[3];  // in the order found, from the end backwards
};

// The plan for one input, or for the held-back end of a stream.
struct Plan {
    Chain chain[3];         // for the end with 0, 1 or 2 zero bytes added
    bool in_run;            // the scan, going backwards, is inside a run of zeros
    std::uint64_t run_end;  // offset just past that run's last zero
    const Chain* aim;       // the chain the encoder follows, once plan_aim has chosen it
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

// Aims at the end with the fewest added zero bytes that can be reached
// from the planned input's beginning, entered with residue `residue`, and
// returns that count: 0, 1 or 2.
int plan_aim(Plan* plan, unsigned residue);

// The question the encoder asks: the residues that the run of zero bytes
// beginning at `offset` may leave, so that the end aimed at stays within
// reach.
Residues plan_allowed_after(const Plan* plan, std::uint64_t offset);
