// The name line: which names quelp can deliver as they are, and which of
// those DOS, or quelp on Windows, could not create as they are.
#pragma once

#include <string>

#include "encode_cli/messages.h"

// Why quelp could not deliver `name` as it is, or null if it can.
const char* undeliverable(const char* name);

// Why DOS could not create a file of this name, or null if it could.
const char* not_for_dos(const char* name);

// Why quelp on Windows would create a file of another name, or none, where
// quelp elsewhere creates this one; null if it would create this one.
// `name` is the name as quelp there reads it, in UTF-8.
const char* not_for_windows(const char* name);

// The name line's text for `name`: `name` as DOS reads it. Refuses, and ends
// the run, a name that has no such text or that quelp could not deliver as
// it is; warns of one that DOS, or quelp on Windows, could not create, and
// of one that quelp on Windows reads as another name in code page 437 or
// 850.
std::string name_line_text(const Messages* messages, const char* name);
