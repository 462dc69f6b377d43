// The process's start and end on POSIX systems: the arguments go to the
// program as the bytes they are, and a run ends by ending the process.
#include <cstdlib>

#include "platform/platform.h"

int main(int argc, char** argv) { return program_main(argc, argv); }

void process_exit(int status) { std::exit(status); }
