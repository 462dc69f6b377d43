// The overwrite confirmation: asks before a file named by the encoded file
// itself is replaced.
#pragma once

#include "cli/console.h"

// Returns false at once if nothing of that name exists but a directory or
// a symbolic link. Otherwise warns, asks until the answer is y, Y, n or N,
// and returns true on a yes. The keys come from standard input, or, when
// that is the input (`input_is_standard`, "-" on the command line), from
// the terminal that controls the run. On a no, or when those keys end
// first, or are the `input` file itself or the file in question, or there
// is no such terminal, ends the run with status 1 and leaves the file
// alone. When they would come from the terminal the input is typed on,
// refuses at once, with an error, status 1 and the file left alone.
bool confirm_overwrite(Console* console, const char* name, FileHandle input, bool input_is_standard);
