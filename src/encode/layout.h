// The layout of the data lines: how wide they are, how they end, and where
// a line breaks. It knows nothing of what the tokens stand for; a token is
// a few characters that must stay on one line. The functions are small and
// called for every token, so they live here, where the encoder inlines them.
#pragma once

#include <cstddef>
#include <cstring>

#include "format/format.h"

struct Layout {
    char* text;         // the block the lines are written into
    std::size_t count;  // characters in it; its owner empties it
    unsigned width;     // the longest data line
    bool crlf;          // lines end in CR LF, else in LF
    unsigned line;      // characters in the line being filled
};

inline void layout_start(Layout* layout, char* text, unsigned width, bool crlf) {
    layout->text = text;
    layout->count = 0;
    layout->width = width;
    layout->crlf = crlf;
    layout->line = 0;
}

inline void layout_end_line(Layout* layout) {
    if (layout->crlf) layout->text[layout->count++] = '\r';
    layout->text[layout->count++] = '\n';
    layout->line = 0;
}

// Makes room for up to `wanted` tokens of `size` characters each, ending
// the line first if not one more fits on it, and returns how many fit (at
// least one). The caller writes them at text + count, then calls
// layout_added.
inline std::size_t layout_room(Layout* layout, unsigned size, std::size_t wanted) {
    std::size_t room = (layout->width - layout->line) / size;
    if (room == 0) {
        layout_end_line(layout);
        room = layout->width / size;
    }
    return wanted < room ? wanted : room;
}

inline void layout_added(Layout* layout, std::size_t characters) {
    layout->count += characters;
    layout->line += static_cast<unsigned>(characters);
}

inline void layout_token(Layout* layout, const char* token, unsigned size) {
    layout_room(layout, size, 1);
    std::memcpy(layout->text + layout->count, token, size);
    layout_added(layout, size);
}

// Ends the last line, if one has begun.
inline void layout_finish(Layout* layout) {
    if (layout->line > 0) layout_end_line(layout);
}
