// The name line: which names quelp can deliver as they are, and which of
// those DOS could not create.
#pragma once

// Why quelp could not deliver `name` as it is, or null if it can.
const char* undeliverable(const char* name);

// Why DOS could not create a file of this name, or null if it could.
const char* not_for_dos(const char* name);

// The part of a path after its folders, as the name line's default.
const char* base_name(const char* path);
