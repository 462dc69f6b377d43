// quelp-encode's messages on standard error, in the form today's tools use:
// "quelp-encode: NAME: reason".
#pragma once

#include <string>

// Writes `text` to standard error as it is.
void tell(const std::string& text);

// Reports a failure about `name` (if not empty) and ends the run with
// status 1.
[[noreturn]] void fail_on(const std::string& name, const std::string& reason);

// Reports a mistake in the command line, points to --help, and ends the
// run with status 1.
[[noreturn]] void fail_usage(const std::string& message);

// A name as a message may show it: control bytes as "?", so that a name
// can't reach the terminal as a command.
std::string printable(const std::string& name);
