// Which characters of a name may reach a terminal as they are. A terminal
// takes a name as UTF-8: a control character (C0, DEL, C1) could steer it, a
// bidirectional control or a line separator could make the name read as
// another, and a byte that is not part of valid UTF-8 is no character at
// all. A combining mark that begins a name would join the blank a message
// puts before the name. Each of those is shown as "?", in every message of
// both programs; the file keeps its name exactly.
#pragma once

#include <cstddef>
#include <string>

struct NameChar {
    std::size_t size;  // the bytes it takes: a byte outside valid UTF-8 takes itself alone
    bool visible;      // a printable character, which may be shown as it is where it stands
};

// The character at the start of `name`, which is not empty. `starts_name`
// tells whether it is the first character of the whole name, where nothing
// of the name stands before it for a combining mark to join.
NameChar first_name_char(const char* name, bool starts_name);

// The bytes that show the first character of `name` (not empty) as UTF-8:
// the character itself where it is visible, else "?". `starts_name` is as
// for first_name_char. Puts them in `shown` (room for 4 bytes), their count
// in `*shown_count`, and returns how many bytes of `name` the character
// takes.
std::size_t utf8_char_shown(const char* name, bool starts_name, char* shown, std::size_t* shown_count);

// Appends the UTF-8 bytes of the character `code` (at most U+10FFFF) to
// `text`: the form in which names are shown and judged, whatever code page
// or UTF-16 they came from.
void append_utf8(std::string* text, unsigned long code);
