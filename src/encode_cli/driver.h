// quelp-encode's front end, which this folder holds (quelp's is cli/): the
// run, its options, the checks on the name line and the messages. The
// program (main.cpp) and the page run it through run_quelp_encode, its run
// from start to end.
#pragma once

[[noreturn]] void run_quelp_encode(int argc, char** argv);

// What quelp-encode says of `name` as a name line, alone: its warnings, and
// status 0, or its refusal and status 1. The page asks it as a name is
// typed; the run itself checks the name again and has the last word.
[[noreturn]] void check_name_line(const char* name);
