// Checks on the name line.
#include "encode_cli/names.h"

#include <cstddef>
#include <cstring>

#include "encode_cli/messages.h"
#include "format/format.h"
#include "platform/platform.h"
#include "platform/visible.h"

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The longest name whose line, with its LF, quelp reads in one piece.
constexpr std::size_t LONGEST_NAME = LONGEST_LINE;
static_assert(LONGEST_NAME == 98, "the message for a long name names the longest");

// The names DOS gives to its devices: a file of such a name is the device.
const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                               "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// The names Windows keeps for devices, which quelp there refuses to
// create: DOS's but CLOCK$, and more. Windows takes the superscript digits
// ¹, ² and ³ for digits there (in UTF-8, as the names judged are).
const char* const WINDOWS_DEVICES[] = {
    "CON",    "PRN",     "AUX",         "NUL",         "COM0",        "COM1",        "COM2",        "COM3",
    "COM4",   "COM5",    "COM6",        "COM7",        "COM8",        "COM9",        "LPT0",        "LPT1",
    "LPT2",   "LPT3",    "LPT4",        "LPT5",        "LPT6",        "LPT7",        "LPT8",        "LPT9",
    "CONIN$", "CONOUT$", "COM\xc2\xb9", "COM\xc2\xb2", "COM\xc2\xb3", "LPT\xc2\xb9", "LPT\xc2\xb2", "LPT\xc2\xb3"};

// The characters that the bytes 0x80 to 0xFF stand for in code pages 437
// and 850, the OEM code pages of most Windows consoles in America and
// Western Europe, in which quelp there reads the name line.
const unsigned short CODE_PAGE_437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
const unsigned short CODE_PAGE_850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// `text`, the name line, as a console of that code page reads it, in UTF-8.
std::string read_in_code_page(const char* text, const unsigned short* high) {
    std::string name;
    for (const char* c = text; *c != '\0'; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        append_utf8(&name, byte < 0x80 ? byte : high[byte - 0x80]);
    }
    return name;
}

// The stem of a name: its characters before the first dot.
std::size_t stem_size(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}

// The stem by which Windows judges a device's name: the blanks that end it
// are dropped, so that "CON .txt" is CON.
std::size_t windows_stem_size(const char* name) {
    std::size_t size = stem_size(name);
    while (size > 0 && name[size - 1] == ' ') --size;
    return size;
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
    std::size_t stem = stem_size(name);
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
    for (const char* device : WINDOWS_DEVICES)
        if (names_device(name, windows_stem_size(name), device)) return "Windows takes this name for a device";
    if (size > 0 && (name[size - 1] == '.' || name[size - 1] == ' '))
        return "quelp on Windows drops the dots and blanks that end a name";
    return nullptr;
}

namespace {

// Warns where quelp on Windows would read the name line as another name
// than `name`: in code page 437 (`in_437`) or in code page 850 (`in_850`).
void warn_of_code_pages(const Messages* messages, const char* name, const std::string& in_437,
                        const std::string& in_850) {
    bool other_437 = in_437 != name, other_850 = in_850 != name;
    if (!other_437 && !other_850) return;
    Message message;
    message_start(&message);
    message_add(&message, "warning: ");
    message_add_name(&message, name);
    message_add(&message, ": quelp on Windows reads it as '");
    if (other_437 && other_850 && in_437 == in_850) {
        message_add_name(&message, in_437.c_str());
        message_add(&message, "' in code pages 437 and 850");
    } else {
        if (other_437) {
            message_add_name(&message, in_437.c_str());
            message_add(&message, "' in code page 437");
        }
        if (other_437 && other_850) message_add(&message, " and as '");
        if (other_850) {
            message_add_name(&message, in_850.c_str());
            message_add(&message, "' in code page 850");
        }
    }
    message_add(&message, "\n");
    message_send(messages, &message);
}

}  // namespace

// The name line's text: `name` as DOS reads it, which is what the checks
// judge, since those bytes are what a decoder sees. Refuses a name that has
// no such text or that quelp could not deliver as it is, and warns about
// one that DOS could not create. Messages show the name as it was given.
//
// quelp on Windows reads the line in its console's code page: as `name`
// where that is the one it was written in (here, on Windows; elsewhere
// where it is UTF-8), and as other names in other code pages. Each of those
// is judged, and a name that reads as another in the two code pages most
// consoles there use is warned of.
std::string name_line_text(const Messages* messages, const char* name) {
    std::string text(std::strlen(name) + 1, '\0');
    if (!dos_text_from_name(name, text.data()))
        fail_on(messages, name, "the name holds a character the OEM code page lacks");
    text.resize(std::strlen(text.c_str()));
    if (const char* reason = undeliverable(text.c_str())) fail_on(messages, name, reason);
    if (const char* reason = not_for_dos(text.c_str())) warn_on(messages, name, reason);
    std::string in_437 = read_in_code_page(text.c_str(), CODE_PAGE_437);
    std::string in_850 = read_in_code_page(text.c_str(), CODE_PAGE_850);
    const char* reasons[] = {not_for_windows(name), not_for_windows(in_437.c_str()), not_for_windows(in_850.c_str())};
    for (std::size_t i = 0; i < 3; ++i) {
        bool told = false;
        for (std::size_t before = 0; before < i; ++before) told = told || reasons[before] == reasons[i];
        if (reasons[i] && !told) warn_on(messages, name, reasons[i]);
    }
    warn_of_code_pages(messages, name, in_437, in_850);
    return text;
}
