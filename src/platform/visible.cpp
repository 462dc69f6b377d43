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

namespace {

struct CodeRange {
    unsigned long first, last;
};

// The characters that change how the text around them reads, or that a
// terminal draws as nothing, so that a name holding one looks like another:
// the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), the line and paragraph separators, and every character
// Unicode asks to be drawn as nothing where it is not supported (the soft
// hyphen, zero-width spaces and joiners, fillers, variation selectors, the
// byte order mark, tags).
constexpr CodeRange INVISIBLE[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

}  // namespace

bool code_point_visible(unsigned long code) {
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // C0, DEL and C1
    for (const CodeRange& range : INVISIBLE)
        if (code >= range.first && code <= range.last) return false;
    return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
}

std::size_t utf8_char_shown(const char* name, char* shown, std::size_t* shown_count) {
    NameChar c = first_name_char(name);
    if (c.visible)
        std::memcpy(shown, name, c.size);
    else
        shown[0] = '?';
    *shown_count = c.visible ? c.size : 1;
    return c.size;
}
