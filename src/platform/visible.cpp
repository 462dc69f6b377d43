// The characters a name may show on a terminal.
#include "platform/visible.h"

#include <cstring>

NameChar first_name_char(const char* name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    unsigned char lead = bytes[0];
    if (lead < 0x80) return {1, code_point_visible(lead)};
    // The range each lead byte allows its first continuation byte, which
    // rules out overlong forms, the surrogates and anything past U+10FFFF.
    std::size_t size;
    unsigned long code;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    // The zero byte that ends the name fails the test, so nothing past it
    // is read.
    for (std::size_t i = 1; i < size; ++i) {
        unsigned char next = bytes[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {1, false};
        code = code << 6 | (next & 0x3Fu);
    }
    return {size, code_point_visible(code)};
}

bool code_point_visible(unsigned long code) {
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // C0, DEL and C1
    if (code == 0x061C || code == 0x200E || code == 0x200F) return false;
    if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return false;
    if (code == 0x2028 || code == 0x2029) return false;  // line and paragraph separators
    return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
}

std::size_t utf8_name_char_shown(const char* name, char* shown, std::size_t* shown_count) {
    NameChar c = first_name_char(name);
    if (c.visible)
        std::memcpy(shown, name, c.size);
    else
        shown[0] = '?';
    *shown_count = c.visible ? c.size : 1;
    return c.size;
}
