// run_quelp, the command-line driver: quelp input-file [output-file].
//
// A run is the program's own sequence, asked of by requests as its
// decoding is (decode/decoding.h), so that whoever carries out its reads
// and writes runs the same code and words the same messages: the program
// (main.cpp) through run_quelp, the page and the fuzzers by their own
// reads and writes.
//
//   quelp_start(argc, argv);
//   for (;;) {
//       DecodingRequest request = quelp_next();
//       if (request.step == DecodingStep::Read) quelp_got(read(request.bytes, request.size));
//       else quelp_wrote(write(request.bytes, request.size));
//   }
//
// The run ends inside one of these calls, through process_exit, with its
// status: its messages said, its output closed. One run at a time: its
// state is static.
#pragma once

#include "decode/decoding.h"

// Checks the arguments (answering --help and --version) and opens the
// input. A mistake ends the run here.
void quelp_start(int argc, char** argv);

// What the caller does next: Read (up to `size` bytes of the input into
// `bytes`, one read: fewer is not the end, 0 is), or Write (the `size`
// bytes at `bytes` into the output). The output is settled and created
// within this call, between the name line's reads and the first data
// line's, with its question and "Converting"; the run ends within it once
// the input has ended and all is written. Never NameLine nor End.
DecodingRequest quelp_next();

// After a read: the count of bytes it brought, 0 at the end of the input,
// or a negative count if it failed, which ends the input as the end does
// and is told once the output is closed.
void quelp_got(long count);

// After a write: whether all of it was kept. If not, the run ends.
void quelp_wrote(bool kept);

// The program's run from start to end, reading and writing the files
// itself.
[[noreturn]] void run_quelp(int argc, char** argv);
