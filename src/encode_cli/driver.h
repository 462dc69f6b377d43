// quelp-encode's front end, which this folder holds (quelp's is cli/): the
// run, its options, the checks on the name line and the messages.
//
// A run is the program's own sequence, asked of by requests as the cores
// are (encode/encoding.h), so that whoever carries out its reads and
// writes runs the same code and words the same messages: the program
// (main.cpp) through run_quelp_encode, the page by its own reads and
// writes.
//
//   quelp_encode_start(argc, argv);
//   for (;;) {
//       EncodingRequest request = quelp_encode_next();
//       if (request.step == EncodingStep::Write) quelp_encode_wrote(write(request.text, request.size));
//       else quelp_encode_got(read(request.bytes, request.size, request.offset));
//   }
//
// The run ends inside one of these calls, through process_exit, with its
// status: its messages said, its output closed. One run at a time: its
// state is static.
#pragma once

#include "encode/encoding.h"

// Reads the command line, opens the input and starts the core, as the
// program does before its first read. A mistake ends the run here.
void quelp_encode_start(int argc, char** argv);

// What the caller does next: Read (the next `size` bytes of the input into
// `bytes`), ReadAt (`size` bytes that begin at `offset`, counted from the
// file's start, into `bytes`), or Write (the `size` characters at `text`:
// the name line and its line end come as writes of their own, before the
// first text). Never End: the run ends inside this call instead. A read
// brings fewer bytes than asked only where the input ends.
EncodingRequest quelp_encode_next();

// After a read: the count of bytes it brought (0 at the end of the input),
// or a negative count if it failed, which ends the run.
void quelp_encode_got(long count);

// After a write: whether all of it was kept. If not, the run ends.
void quelp_encode_wrote(bool kept);

// The program's run from start to end, reading and writing the files
// itself.
[[noreturn]] void run_quelp_encode(int argc, char** argv);

// What quelp-encode says of `name` as a name line, alone: its warnings, and
// status 0, or its refusal and status 1. The page asks it as a name is
// typed; the run itself checks the name again and has the last word.
[[noreturn]] void check_name_line(const char* name);
