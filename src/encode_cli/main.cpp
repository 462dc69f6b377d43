// quelp-encode: writes a file as the text that quelp decodes back into it.
//
//   quelp-encode [-n NAME] [-w N] [--lf] [-o OUTPUT] [FILE]
#include "encode_cli/driver.h"
#include "platform/platform.h"

int program_main(int argc, char** argv) { run_quelp_encode(argc, argv); }
