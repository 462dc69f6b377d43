// What the browser's platform layer adds for the page's entry: which file
// the page chose as the input. The page's worker does the rest (see
// web/host.js): it reads that file, gathers the output and the messages,
// and ends a run where process_exit is called.
#pragma once

// The input the page chose, known to the functions of platform.h by `name`
// (kept by the caller until the run ends): file_open_read opens it under
// that name and no other.
void browser_choose_input(const char* name);

// The handles of the chosen input and of the output, as the page's worker
// knows them.
constexpr int BROWSER_INPUT = 3;
constexpr int BROWSER_OUTPUT = 4;
