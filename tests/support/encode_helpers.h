// The encoder's core run in memory, through the very sequence quelp-encode
// runs (encode/encoding.h), and the facts its output must satisfy; shared
// by the tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "encode/encoding.h"
#include "encode/repair.h"

namespace encoding {

struct Encoded {
    std::string text;       // the data lines, without a name line
    int padding = 0;        // the zero bytes the decoded file gains
    bool whole = true;      // every byte was planned
    bool stopped = false;   // the exact choice held back the rest of the text
    bool room_kept = true;  // no write was longer than ENCODED_ROOM
};

// Answers the requests of a core that does no input or output of its own
// (the encoding's, the repair's), asked with `next` and told each count
// with `got`: its reads from `input`, in order or at an offset, and its
// writes kept in `*text`. Returns whether no write was longer than `room`.
template <typename Next, typename Got>
bool answer_requests(const std::string& input, std::size_t room, std::string* text, Next next, Got got) {
    bool room_kept = true;
    std::size_t streamed = 0;
    for (;;) {
        EncodingRequest request = next();
        if (request.step == EncodingStep::End) return room_kept;
        if (request.step == EncodingStep::Write) {
            if (request.size > room) room_kept = false;
            text->append(request.text, request.size);
            continue;
        }
        std::size_t at = request.step == EncodingStep::Read ? streamed : static_cast<std::size_t>(request.offset);
        std::size_t count = at < input.size() ? std::min(request.size, input.size() - at) : 0;
        std::memcpy(request.bytes, input.data() + at, count);
        if (request.step == EncodingStep::Read) streamed += count;
        got(count);
    }
}

// Runs the encoding of `payload`, as a file read at offsets or as a stream
// read once, answering its reads from `payload` and keeping what it writes.
inline Encoded encode_in_memory(const std::string& payload, const EncodingChoices& choices, bool as_file) {
    static Encoding run;  // too big for the stack, and the same for every call
    if (as_file)
        encoding_start_file(&run, &choices, payload.size());
    else
        encoding_start_stream(&run, &choices);
    Encoded result;
    result.room_kept = answer_requests(
        payload, ENCODED_ROOM, &result.text, [] { return encoding_next(&run); },
        [](std::size_t count) { encoding_got(&run, count); });
    result.padding = run.padding;
    result.whole = run.whole;
    result.stopped = run.stopped;
    return result;
}

struct Repaired {
    std::string text;  // the text handed over, name line included
    RepairFault fault = RepairFault::None;
    std::uint64_t fault_line = 0;
    std::uint64_t lines_given = 0;
    bool mended[MENDED_KINDS] = {};
    bool room_kept = true;  // no write was longer than REPAIR_TEXT_ROOM
};

// Runs the repair of `text`, as a file read at offsets or as a stream read
// once, in blocks of `block` bytes, answering its reads from `text` and
// keeping what it writes.
inline Repaired repair_in_memory(const std::string& text, const RepairChoices& given, bool as_file,
                                 std::size_t block = REPAIR_BLOCK) {
    static Repair run;  // too big for the stack
    RepairChoices choices = given;
    choices.block = block;
    if (as_file)
        repair_start_file(&run, &choices, text.size());
    else
        repair_start_stream(&run, &choices);
    Repaired result;
    result.room_kept = answer_requests(
        text, REPAIR_TEXT_ROOM, &result.text, [] { return repair_next(&run); },
        [](std::size_t count) { repair_got(&run, count); });
    result.fault = run.fault;
    result.fault_line = run.fault_line;
    result.lines_given = run.lines_given;
    for (int kind = 0; kind < MENDED_KINDS; ++kind) result.mended[kind] = run.mended[kind];
    return result;
}

// Encodes `payload` as a regular file, read in blocks of `block` bytes
// (backwards to plan it, then forwards) and encoded in pieces of `piece`.
inline Encoded encode_as_file(const std::string& payload, unsigned width, bool crlf, std::size_t block = 4096,
                              std::size_t piece = ENCODE_PIECE) {
    EncodingChoices choices;
    choices.width = width;
    choices.crlf = crlf;
    choices.block = block;
    choices.piece = piece;
    return encode_in_memory(payload, choices, true);
}

// Encodes `payload` as a stream read in blocks of `block` bytes, of which
// it holds back one to two.
inline Encoded encode_as_stream(const std::string& payload, unsigned width, bool crlf, std::size_t block) {
    EncodingChoices choices;
    choices.width = width;
    choices.crlf = crlf;
    choices.block = block;
    return encode_in_memory(payload, choices, false);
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

// 3000 bytes 0xFF, and the text quelp-encode writes for them, from a file
// named `name`: its name line, then lines of 19 groups of four "o".
inline const std::string FF_3000(3000, '\xff');
inline std::string ff_3000_text(const std::string& name) {
    std::string text = name + "\r\n";
    for (int group = 0; group < 1000; ++group) text += group % 19 == 18 || group == 999 ? "oooo\r\n" : "oooo";
    return text;
}
