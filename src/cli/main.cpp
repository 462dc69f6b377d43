// quelp: turns an encoded text file back into the binary file it stands for.
//
//   quelp input-file [output-file]
//   quelp --help | --version
//
// The first line of the input names the file to produce, unless a second
// argument names it; every later line is decoded into that file. A "-"
// stands for standard input as the first argument, for standard output as
// the second.
#include "cli/driver.h"
#include "platform/platform.h"

int program_main(int argc, char** argv) { run_quelp(argc, argv); }
