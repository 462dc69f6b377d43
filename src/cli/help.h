// quelp's usage, help and version: the help and the version are the only
// words of its command line that are not file names, and only when they
// stand alone.
#pragma once

#include "cli/console.h"

// If `word`, the run's only argument, asks for the help (--help, and /? on
// Windows) or the version (--version), prints it to standard output and ends
// the run with status 0, or with status 1 if it could not be written there.
// Returns otherwise: the word is a file name.
void answer_help_or_version(Console* console, const char* word);

// Shows the usage line on standard error, for a command line of too few or
// too many words, and ends the run with status 1.
[[noreturn]] void fail_usage(Console* console);
