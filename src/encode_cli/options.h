// quelp-encode's command line, read GNU style: options before, after or
// between the operands, long options by any prefix, "--" to
// end them.
#pragma once

struct Options {
    const char* input;   // the file to encode; null or "-" for standard input
    const char* output;  // where the text goes; null or "-" for standard output
    const char* name;    // the name line, if given
    unsigned width;      // the longest data line
    bool lf;             // lines end in LF rather than CR LF
    bool exact;          // fail, rather than let the decoded file gain zero bytes
};

// Reads the command line. --help and --version are answered here and end
// the run; a mistake is reported and ends it with status 1.
Options read_options(int argc, char** argv);
