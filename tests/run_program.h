// Runs the built program as a user would, in a folder of its own, and
// collects what it printed, how it ended and what it left in the folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scratch.h"

// What a folder holds, a name for each entry: a file's bytes, or
// "<dir>", "<fifo>", "<link:TARGET>". In a folder to lay out, "<ro>" before
// a file's bytes makes the file read-only.
using Folder = std::map<std::string, std::string>;

struct Outcome {
    std::string out, err;
    int status = -1;  // the exit status, or -1 if a signal ended the run
    Folder left;
};

// Lays out `files` in a fresh folder (entries as in Folder), runs the
// program there with `args` and `input` as standard input, and returns the
// outcome. With `unprivileged`, a run as root drops to an ordinary user, so
// that file permissions hold for it.
Outcome run_program(const std::vector<std::string>& args, const Folder& files, const std::string& input,
                    bool unprivileged = false);

// The same for the program at `program`.
Outcome run_program_at(const std::string& program, const std::vector<std::string>& args, const Folder& files,
                       const std::string& input, bool unprivileged = false);

// The program under test: its path (QUELP_PROGRAM, by default the one just
// built), the command that runs it if it does not run by itself
// (QUELP_RUNNER, such as wine), and whether it is a Windows build
// (QUELP_SYSTEM=windows), whose messages end in CR LF.
std::string program_path();
std::string program_runner();
bool testing_windows_build();
