// Checks on the name line.
#include "encode_cli/names.h"

#include <cstring>

#include "platform/platform.h"

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The longest name whose line, with its LF, quelp reads in one piece.
constexpr std::size_t LONGEST_NAME = 98;

// The names DOS gives to its devices: a file of such a name is the device.
const char* const DEVICES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                               "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

std::string upper(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

}  // namespace

const char* undeliverable(const std::string& name) {
    if (name.empty()) return "the name is empty";
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':') return "quelp drops a name's part up to a '/', '\\' or ':'";
        if (is_control(c)) return "the name holds a control character";
    }
    if (name.size() > LONGEST_NAME) return "the name is longer than 98 bytes";
    return nullptr;
}

const char* not_for_dos(const std::string& name) {
    for (char c : name)
        if (c == ' ' || std::strchr("\"*+,;<=>?[]|", c)) return "DOS refuses a character of this name";
    std::size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3 || extension.find('.') != std::string::npos ||
        (dot != std::string::npos && extension.empty()))
        return "not an 8.3 name, which DOS needs";
    for (const char* device : DEVICES)
        if (upper(stem) == device) return "DOS takes this name for a device";
    return nullptr;
}

std::string base_name(const std::string& path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (ends_name_prefix(path[i])) start = i + 1;
    return path.substr(start);
}
