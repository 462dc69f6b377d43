// quelp-encode's command line, read GNU style: options before, after or
// between the operands, long options by any prefix, "--" to
// end them.
#pragma once

#include "encode_cli/messages.h"

struct Options {
    const char* input;   // the file to encode; null or "-" for standard input
    const char* output;  // where the text goes; null or "-" for standard output
    const char* name;    // the name line, if given
    unsigned width;      // the longest data line
    bool lf;             // lines end in LF rather than CR LF
    bool exact;          // fail, rather than let the decoded file gain zero bytes
    bool repair;         // the input is an encoded text to mend, not a file to encode
};

// Reads the command line. --help (and /? on Windows) and --version are
// answered here, once the whole line is read, and end the run; the answer
// goes to standard output, or to standard error where standard output is
// the input or the output file the line names, and nowhere where both are.
// A mistake is reported, once the line is read and kept out of the input
// it names, and ends the run with status 1.
Options read_options(Messages* messages, int argc, char** argv);
