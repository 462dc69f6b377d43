// A small encoder for the tests and the benchmark: makes well-formed
// encoded text from bytes, the reverse of what quelp does.
#pragma once

#include <string>

namespace encoder {

constexpr std::size_t LINE_LENGTH = 64;  // the width unless one is given
constexpr std::size_t LONGEST_RUN = 78;  // the count "~"

inline char character(unsigned value) { return static_cast<char>('0' + value); }

// Encodes `payload` as data lines of whole tokens, at most `width` (four or
// more) characters each, each ended by `line_end`. Runs of two or more zero bytes
// become "~" tokens. A last group short of three bytes is filled with zero
// bytes; `padding` tells how many.
inline std::string encode(const std::string& payload, const std::string& line_end, std::size_t* padding,
                          std::size_t width = LINE_LENGTH) {
    std::string text, line;
    auto add = [&](const char* token, std::size_t size) {
        if (line.size() + size > width) {
            text += line;
            text += line_end;
            line.clear();
        }
        line.append(token, size);
    };
    *padding = 0;
    for (std::size_t i = 0; i < payload.size();) {
        std::size_t run = 0;
        while (i + run < payload.size() && payload[i + run] == '\0' && run < LONGEST_RUN) ++run;
        if (run >= 2) {
            char token[2] = {'~', character(static_cast<unsigned>(run))};
            add(token, 2);
            i += run;
            continue;
        }
        unsigned char b[3] = {0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k) {
            if (i < payload.size())
                b[k] = static_cast<unsigned char>(payload[i++]);
            else
                ++*padding;
        }
        char group[4] = {character(b[0] >> 2u), character((b[0] & 3u) << 4 | b[1] >> 4),
                         character((b[1] & 15u) << 2 | b[2] >> 6), character(b[2] & 63u)};
        add(group, 4);
    }
    if (!line.empty()) text += line + line_end;
    return text;
}

}  // namespace encoder
