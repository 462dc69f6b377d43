// Names on systems where a file name is bytes, shown on a terminal that takes
// them as UTF-8 (POSIX systems, and the browser page): a name is the DOS
// text's bytes as they are, and shows as itself but for what visible.h
// rules out.
#include <cstring>

#include "platform/platform.h"
#include "platform/visible.h"

void name_from_dos_text(const char* text, char* name) { std::strcpy(name, text); }

bool dos_text_from_name(const char* name, char* text) {
    std::strcpy(text, name);
    return true;
}

std::size_t name_char_shown(const char* name, bool starts_name, char* shown, std::size_t* shown_count) {
    return utf8_char_shown(name, starts_name, shown, shown_count);
}
