// Damage done to an encoded text on its way, as mail, news, editors and
// old systems do it, for the repair's tests: each takes a text as an
// encoder writes it (a name line, then data lines, each ended by CR LF or
// LF) and returns it damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "encode_helpers.h"
#include "payload.h"

namespace damage {

// A text's lines without their ends; the first is the name line.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::size_t stop = end > at && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(at, stop - at));
        at = end + 1;
    }
    return lines;
}

// Lines each ended by `end`.
inline std::string text_of(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The data lines joined, then cut every `width` characters wherever that
// falls, as fold -w does.
inline std::string rewrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines = lines_of(text);
    std::string data;
    for (std::size_t i = 1; i < lines.size(); ++i) data += lines[i];
    std::vector<std::string> wrapped = {lines[0]};
    for (std::size_t at = 0; at < data.size(); at += width) wrapped.push_back(data.substr(at, width));
    return text_of(wrapped);
}

// Each two data lines made one.
inline std::string pairs_joined(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    std::vector<std::string> joined = {lines[0]};
    for (std::size_t i = 1; i < lines.size(); i += 2)
        joined.push_back(lines[i] + (i + 1 < lines.size() ? lines[i + 1] : ""));
    return text_of(joined);
}

// `blanks` added at every line's end, the name line's too.
inline std::string with_blanks_at_ends(const std::string& text, const std::string& blanks) {
    std::vector<std::string> lines = lines_of(text);
    for (std::string& line : lines) line += blanks;
    return text_of(lines, "\r\n");
}

// Every line quoted as a reply quotes it: "> " before it, ">" alone for an
// empty line.
inline std::string quoted(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    for (std::string& line : lines) line = line.empty() ? ">" : "> " + line;
    return text_of(lines);
}

// Saved with its mail: the header above it, up to the empty line that ends
// the header, and a signature below.
inline std::string in_a_mail(const std::string& body, const std::string& more_header = "") {
    return "From: Alice <alice@example.com>\n"
           "Subject: the program\n"
           "Date: Mon, 4 Jan 1993 10:00:00 +0100\n" +
           more_header + "\n" + body + "-- \nAlice\nThe Old Mill, Little Snoring\n";
}

// CR alone as the line end, as old Macintosh files have it.
inline std::string cr_only(const std::string& text) { return text_of(lines_of(text), "\r"); }

inline std::string with_utf8_order_mark(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// UTF-16 of an ASCII text, as an editor saves it, with or without its byte
// order mark.
inline std::string utf16(const std::string& text, bool little_endian, bool order_mark) {
    std::string out = order_mark ? (little_endian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : text) out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

// Quoted-printable, as mail sends text: "=" as "=3D", and a line longer
// than 76 characters broken by soft breaks ("=" at the end of each part),
// never inside an escape; lines end in CR LF.
inline std::string quoted_printable(const std::string& text) {
    std::string out;
    for (const std::string& line : lines_of(text)) {
        std::vector<std::string> escapes;
        for (char c : line) escapes.push_back(c == '=' ? "=3D" : std::string(1, c));
        std::string part;
        for (const std::string& escape : escapes) {
            if (part.size() + escape.size() > 75) {
                out += part + "=\r\n";
                part.clear();
            }
            part += escape;
        }
        out += part + "\r\n";
    }
    return out;
}

// The data line `index` (0 for the first after the name line) changed by
// `change`.
template <typename Change>
std::string with_data_line(const std::string& text, std::size_t index, Change change) {
    std::vector<std::string> lines = lines_of(text);
    change(&lines[index + 1]);
    return text_of(lines, "\r\n");
}

// Lines put in before the data line `index`.
inline std::string with_lines_before(const std::string& text, std::size_t index,
                                     const std::vector<std::string>& added) {
    std::vector<std::string> lines = lines_of(text);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index + 1), added.begin(), added.end());
    return text_of(lines, "\r\n");
}

// The text the table's damage is done to: 75000 bytes, a few runs of
// zeros between other bytes, which decode exactly, as an encoder writes
// them, at 76 characters a line, with CR LF line ends: a little over the
// look-ahead.
inline const std::string& payload() {
    static const std::string bytes = random_payload(29, 75000, 1);
    return bytes;
}

inline const std::string& original() {
    static const std::string text = "prog.bin\r\n" + encoding::encode_as_file(payload(), 76, true).text;
    return text;
}

// Another text, of its own name line and data.
inline std::string another_text() {
    return "second.bin\r\n" + encoding::encode_as_file(random_payload(30, 300, 12), 76, true).text;
}

// The data line each damage of one line is done to: the input's line 12.
constexpr std::size_t DAMAGED = 10;

struct Case {
    const char* name;
    std::string (*make)(const std::string& text);  // the damage, done to an encoded text
    const char* mended;                            // what the repair says it mended, or null if it can't
    std::uint64_t fault_line = 0;                  // where it can't: the line it names, and why
    const char* fault = nullptr;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The damage the repair undoes, alone and together, and the damage it
// can't undo with certainty.
inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"rewrapped_at_60", [](const std::string& t) { return rewrapped(t, 60); }, "data lines re-wrapped"},
        {"rewrapped_at_72", [](const std::string& t) { return rewrapped(t, 72); }, "data lines re-wrapped"},
        {"pairs_joined", pairs_joined, "data lines joined"},
        {"blanks_at_ends", [](const std::string& t) { return with_blanks_at_ends(t, "  "); }, "blanks at line ends"},
        {"tabs_at_ends", [](const std::string& t) { return with_blanks_at_ends(t, "\t"); }, "blanks at line ends"},
        {"quoted", quoted, "'> ' quoting"},
        {"in_a_mail", [](const std::string& t) { return in_a_mail(t); }, "a mail header, a signature below the data"},
        {"cr_only", cr_only, "CR-only line ends"},
        {"utf8_order_mark", with_utf8_order_mark, "a UTF-8 byte order mark"},
        {"utf16_le", [](const std::string& t) { return utf16(t, true, true); }, "UTF-16 (little-endian)"},
        {"utf16_be_without_mark", [](const std::string& t) { return utf16(t, false, false); }, "UTF-16 (big-endian)"},
        {"quoted_printable", quoted_printable, "quoted-printable"},
        {"quoted_printable_mail",
         [](const std::string& t) {
             return in_a_mail(quoted_printable(t), "Content-Transfer-Encoding: quoted-printable\n");
         },
         "a mail header, quoted-printable, a signature below the data"},
        {"rewrapped_and_quoted", [](const std::string& t) { return quoted(rewrapped(t, 72)); },
         "'> ' quoting, data lines re-wrapped"},

        {"changed_character",
         [](const std::string& t) { return with_data_line(t, DAMAGED, [](std::string* line) { (*line)[17] = '|'; }); },
         nullptr, DAMAGED + 2, "a character that no encoder writes in the data"},
        {"lowercased_line",
         [](const std::string& t) {
             return with_data_line(t, DAMAGED, [](std::string* line) {
                 for (char& c : *line)
                     if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
             });
         },
         nullptr, DAMAGED + 2, "a character that no encoder writes in the data"},
        {"lost_character",
         [](const std::string& t) { return with_data_line(t, DAMAGED, [](std::string* line) { line->erase(17, 1); }); },
         nullptr, DAMAGED + 2, "a character was lost: from this line on, the data's tokens don't come out whole"},
        {"cut_short",
         [](const std::string& t) {
             std::vector<std::string> lines = lines_of(t);
             lines.resize(DAMAGED + 2);
             lines.back().pop_back();
             return text_of(lines, "\r\n");
         },
         nullptr, DAMAGED + 2, "a character was lost: from this line on, the data's tokens don't come out whole"},
        {"prose_between_data_lines",
         [](const std::string& t) {
             return with_lines_before(t, DAMAGED, {"", "Back in a moment, Bob."});
         },
         nullptr, DAMAGED + 3, "lines that are not data, with data after them"},
        {"two_texts",
         [](const std::string& t) {
             std::vector<std::string> lines = lines_of(t);
             lines.resize(DAMAGED + 1);
             return text_of(lines, "\r\n") + another_text();
         },
         nullptr, DAMAGED + 2, "a character that no encoder writes in the data"},
    };
    return all;
}

}  // namespace damage
