// quelp's front end, which this folder holds, for quelp only (quelp-encode's
// is encode_cli/): the driver, its console, the overwrite question, the help.
// The program (main.cpp), the page and the fuzz targets run it through
// run_quelp, the command-line driver: quelp input-file [output-file].
#pragma once

// Runs the whole conversion for the process's arguments (the program's own
// name first) and ends the run with its exit status, through process_exit.
[[noreturn]] void run_quelp(int argc, char** argv);
