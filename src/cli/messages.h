// quelp's messages, each spelled once: the usage, the help and the version
// (the only words of its command line that are not file names, and only
// when they stand alone), the run's progress and warnings, the overwrite
// question, and the failures, each of which ends the run with status 1.
#pragma once

#include <cstddef>

#include "cli/console.h"
#include "decode/judgement.h"
#include "decode/sizes.h"

// Room for the name made from a name line's text.
constexpr std::size_t NAME_SIZE = PIECE_SIZE * NAME_BYTES_PER_DOS_BYTE + 1;

// If `word`, the run's only argument, asks for the help (--help, and /? on
// Windows) or the version (--version), prints it to standard output and ends
// the run with status 0, or with status 1 if it could not be written there.
// Returns otherwise: the word is a file name.
void answer_help_or_version(Console* console, const char* word);

// Shows the usage line on standard error, for a command line of too few or
// too many words, and ends the run with status 1.
[[noreturn]] void fail_usage(Console* console);

// `with_hint`: the name, the only argument, names no file and reads as an
// option (-h, -?, --HELP), so the DOS program's message is followed by where
// the options are told.
[[noreturn]] void fail_to_open_input(Console* console, const char* name, bool with_hint = false);
[[noreturn]] void fail_to_read_input(Console* console, const char* name);
[[noreturn]] void fail_to_open_output(Console* console, const char* name);
[[noreturn]] void fail_as_input(Console* console, const char* name);
[[noreturn]] void fail_as_encoded_text(Console* console, const char* name);
[[noreturn]] void fail_to_write_output(Console* console, const char* name);

// The warning after a run whose input shows damage (see messages.cpp);
// `input` is the input file, which the command shown must not write over.
void warn_of_damage(Console* console, const char* input_name, FileHandle input, const Judgement* judgement);

// "Converting INPUT into OUTPUT", shown at once on a terminal.
void say_converting(Console* console, const char* input_name, const char* output_name);

// The overwrite question: the warning that `name` exists, then the
// question, asked again after each key that is no answer, and written out
// wherever standard output goes, since a key is awaited.
void say_overwrite_warning(Console* console, const char* name);
void ask_to_overwrite(Console* console);

// On a no, or where no answer can come: the file is left alone, status 1.
[[noreturn]] void refuse_overwrite(Console* console);

// The input is typed on the terminal the answer would come from
// (confirm_overwrite).
[[noreturn]] void refuse_as_typed(Console* console, const char* name);
