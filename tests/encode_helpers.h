// The encoder's core driven in memory, as quelp-encode drives it, and the
// facts its output must satisfy; shared by the tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "encode/encoder.h"

namespace encoding {

struct Encoded {
    std::string text;       // the data lines, without a name line
    int padding = 0;        // the zero bytes the decoded file gains
    bool room_kept = true;  // no call added more text than ENCODED_ROOM
};

inline void take(Encoder* encoder, std::string* text, bool* room_kept) {
    if (encoder->count > ENCODED_ROOM) *room_kept = false;
    text->append(encoder->text, encoder->count);
    encoder->count = 0;
}

// Encodes `payload` as a regular file: planned backwards in blocks of
// `block` bytes, then encoded in pieces of `piece` bytes.
inline Encoded encode_as_file(const std::string& payload, unsigned width, bool crlf, std::size_t block = 4096,
                              std::size_t piece = ENCODE_PIECE) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    std::vector<char> room(ENCODED_ROOM + 64);
    Encoder encoder;
    encoder_start(&encoder, room.data(), width, crlf);
    Plan plan;
    plan_start(&plan, payload.size());
    std::size_t offset = payload.size();
    while (offset > 0 && !plan_settled(&plan)) {
        std::size_t part = std::min(offset, block);
        offset -= part;
        plan_scan(&plan, bytes + offset, part, offset);
    }
    plan_finish(&plan, 0);
    encoder_follow(&encoder, &plan, plan_padding(&plan, 0));
    Encoded result;
    for (std::size_t done = 0; done < payload.size(); done += piece) {
        encode(&encoder, bytes + done, std::min(piece, payload.size() - done));
        take(&encoder, &result.text, &result.room_kept);
    }
    result.padding = encoder_finish(&encoder);
    take(&encoder, &result.text, &result.room_kept);
    return result;
}

// Encodes `payload` as a stream: all but its last `window` bytes or more
// freely, in blocks of `window` bytes, and the rest planned.
inline Encoded encode_as_stream(const std::string& payload, unsigned width, bool crlf, std::size_t window) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    std::vector<char> room(ENCODED_ROOM + 64);
    Encoder encoder;
    encoder_start(&encoder, room.data(), width, crlf);
    Encoded result;
    std::size_t start = 0;
    while (payload.size() - start >= 2 * window) {
        for (std::size_t done = 0; done < window; done += ENCODE_PIECE) {
            encode(&encoder, bytes + start + done, std::min(ENCODE_PIECE, window - done));
            take(&encoder, &result.text, &result.room_kept);
        }
        encoder_settle(&encoder);
        start += window;
    }
    Plan plan;
    plan_start(&plan, payload.size());
    plan_scan(&plan, bytes + start, payload.size() - start, start);
    plan_finish(&plan, start);
    encoder_follow(&encoder, &plan, plan_padding(&plan, encoder.residue));
    for (std::size_t done = start; done < payload.size(); done += ENCODE_PIECE) {
        encode(&encoder, bytes + done, std::min(ENCODE_PIECE, payload.size() - done));
        take(&encoder, &result.text, &result.room_kept);
    }
    result.padding = encoder_finish(&encoder);
    take(&encoder, &result.text, &result.room_kept);
    return result;
}

// The fewest zero bytes any encoding of `payload` must add, found by trying
// every token at every position the format lets one begin: a group takes
// any three bytes, a run one to LONGEST_RUN zero bytes. Only a last group
// can run past the end, and what it runs past is added.
inline int fewest_added_zeros(const std::string& payload) {
    std::size_t size = payload.size();
    std::vector<bool> reached(size + 1, false);
    reached[0] = true;
    for (std::size_t i = 0; i < size; ++i) {
        if (!reached[i]) continue;
        if (i + 3 <= size) reached[i + 3] = true;
        for (std::size_t n = 1; n <= LONGEST_RUN && i + n <= size && payload[i + n - 1] == '\0'; ++n)
            reached[i + n] = true;
    }
    if (reached[size]) return 0;
    if (size >= 2 && reached[size - 2]) return 1;
    return 2;  // from size - 1, the multiple of three that groups alone reach
}

// What is wrong with the shape of encoded text, or "" if nothing: every
// line ends as asked, has at most `width` characters of whole tokens,
// groups of "0" to "o" and runs of "~" with a count of "1" to "o".
inline std::string shape_fault(const std::string& text, unsigned width, bool crlf) {
    std::string end = crlf ? "\r\n" : "\n";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) return "a last line without its end";
        std::size_t stop = crlf ? lf - 1 : lf;
        if (crlf && (lf == at || text[lf - 1] != '\r')) return "an LF without its CR";
        std::string line = text.substr(at, stop - at);
        if (line.empty()) return "an empty data line";
        if (line.size() > width || line.size() > LONGEST_WIDTH) return "a line longer than the width: " + line;
        for (std::size_t p = 0; p < line.size();) {
            if (line[p] == '~') {
                if (p + 2 > line.size() || line[p + 1] < '1' || line[p + 1] > 'o') return "a bad run in " + line;
                p += 2;
            } else {
                if (p + 4 > line.size()) return "a cut group in " + line;
                for (std::size_t k = p; k < p + 4; ++k)
                    if (line[k] < '0' || line[k] > 'o') return "a bad group character in " + line;
                p += 4;
            }
        }
        at = lf + 1;
    }
    return "";
}

}  // namespace encoding
