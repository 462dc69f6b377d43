// The command-line driver: quelp input-file [output-file].
#pragma once

// Runs the whole conversion for the process's arguments (the program's own
// name first) and ends the process with its exit status.
[[noreturn]] void run_quelp(int argc, char** argv);
