// The process entry on POSIX systems: the arguments go to the program as
// the bytes they are.
#include "platform/platform.h"

int main(int argc, char** argv) { return program_main(argc, argv); }
