// Checks on the name line.
#include "encode_cli/names.h"

#include <cstddef>
#include <cstring>

#include "encode_cli/messages.h"
#include "platform/platform.h"

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The longest name whose line, with its LF, quelp reads in one piece.
constexpr std::size_t LONGEST_NAME = 98;

// The names DOS gives to its devices: a file of such a name is the device.
const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                               "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// The further names Windows keeps for devices, which quelp there refuses
// to create.
const char* const WINDOWS_DEVICES[] = {"COM0", "COM5", "COM6", "COM7", "COM8", "COM9",   "LPT0",   "LPT4",
                                       "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};

// The stem of a name: its characters before the first dot.
std::size_t stem_size(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the `size` characters at `stem` name `device`, in any case.
bool names_device(const char* stem, std::size_t size, const char* device) {
    if (std::strlen(device) != size) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (upper(stem[i]) != device[i]) return false;
    return true;
}

}  // namespace

const char* undeliverable(const char* name) {
    if (*name == '\0') return "the name is empty";
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\' || *c == ':') return "quelp drops a name's part up to a '/', '\\' or ':'";
        if (is_control(*c)) return "the name holds a control character";
    }
    if (std::strlen(name) > LONGEST_NAME) return "the name is longer than 98 bytes";
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return "'.' and '..' name folders, never a file quelp can create";
    return nullptr;
}

const char* not_for_dos(const char* name) {
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == ' ' || std::strchr("\"*+,;<=>?[]|", *c)) return "DOS refuses a character of this name";
    const char* dot = std::strchr(name, '.');
    std::size_t stem = dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    std::size_t extension = dot ? std::strlen(dot + 1) : 0;
    bool one_dot = !dot || !std::strchr(dot + 1, '.');
    if (stem == 0 || stem > 8 || !one_dot || (dot && (extension == 0 || extension > 3)))
        return "not an 8.3 name, which DOS needs";
    for (const char* device : DEVICES)
        if (names_device(name, stem, device)) return "DOS takes this name for a device";
    return nullptr;
}

const char* not_for_windows(const char* name) {
    std::size_t size = std::strlen(name);
    if (size > 0 && std::strspn(name, ". ") == size)
        return "quelp on Windows can't create a name of only dots and blanks";
    if (size > 0 && (name[size - 1] == '.' || name[size - 1] == ' '))
        return "quelp on Windows drops the dots and blanks that end a name";
    for (const char* device : WINDOWS_DEVICES)
        if (names_device(name, stem_size(name), device)) return "Windows takes this name for a device";
    return nullptr;
}

const char* base_name(const char* path) {
    const char* base = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (ends_name_prefix(*c)) base = c + 1;
    return base;
}

// The name line's text: `name` as DOS reads it, which is what the checks
// judge, since those bytes are what a decoder sees. Refuses a name that has
// no such text or that quelp could not deliver as it is, and warns about
// one that DOS could not create. Messages show the name as it was given.
std::string name_line_text(const char* name) {
    std::string text(std::strlen(name) + 1, '\0');
    if (!dos_text_from_name(name, text.data())) fail_on(name, "the name holds a character the OEM code page lacks");
    text.resize(std::strlen(text.c_str()));
    if (const char* reason = undeliverable(text.c_str())) fail_on(name, reason);
    if (const char* reason = not_for_dos(text.c_str())) warn_on(name, reason);
    if (const char* reason = not_for_windows(text.c_str())) warn_on(name, reason);
    return text;
}
