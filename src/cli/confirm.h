// The overwrite confirmation: asks before a file named by the encoded file
// itself is replaced.
#pragma once

#include "cli/console.h"

// Returns at once if nothing of that name exists but a directory or a
// symbolic link. Otherwise warns, asks until the answer is y, Y, n or N, and
// returns on a yes. On a no, or when standard input ends first or is the
// `input` file itself or the file in question, ends the run with status 1
// and leaves the file alone.
void confirm_overwrite(Console* console, const char* name, FileHandle input);
