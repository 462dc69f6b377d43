// What POSIX systems and the browser page share: a file name is bytes,
// shown on a terminal that takes them as UTF-8, so that a name is the DOS
// text's bytes as they are and shows as itself but for what visible.h
// rules out; "/" and "\\" end a folder's part of it; no word of the command
// line but the programs' own asks for help; and the standard streams carry
// bytes unchanged, lines ended by LF alone.
#include <cstring>

#include "platform/platform.h"
#include "platform/visible.h"

// Each copies into room that platform.h has the caller make for it. A
// plain strcpy, which the fortified build checks against the room where
// the compiler sees it (quelp's name from the name line).
void name_from_dos_text(const char* text, char* name) {
    std::strcpy(name, text);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy): see above
}

bool dos_text_from_name(const char* name, char* text) {
    std::strcpy(text, name);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy): see above
    return true;
}

std::size_t name_char_shown(const char* name, bool starts_name, char* shown, std::size_t* shown_count) {
    return utf8_char_shown(name, starts_name, shown, shown_count);
}

bool ends_name_prefix(char c) { return c == '/' || c == '\\'; }

bool is_system_help_word(const char*) { return false; }

const char* current_folder_prefix() { return "./"; }

const char* shell_quote_breakers() { return "\"$`\\!"; }

void console_use_raw_bytes() {}

bool console_write_text(const char* text) { return file_write(console_output(), text, std::strlen(text)); }
