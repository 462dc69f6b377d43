// The repair's table of damage kinds: each is done to a text the table
// encodes (with damage.h, and a few kinds of damage the repair alone needs),
// with what the repair says it mended, or the line it names where it
// can't mend the damage with certainty. The core's tests and the
// program's share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "damage.h"
#include "encode_helpers.h"
#include "payload.h"

namespace repair_cases {

// The text each damage is done to: 75000 bytes, a few runs of zeros
// between other bytes, which decode exactly, as an encoder writes them, at
// 76 characters a line, with CR LF line ends: a little over the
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

// The data line `index` (0 for the first after the name line) changed by
// `change`.
template <typename Change>
std::string with_data_line(const std::string& text, std::size_t index, Change change) {
    std::vector<std::string> lines = damage::lines_of(text);
    change(&lines[index + 1]);
    return damage::joined(lines, "\r\n");
}

// Lines put in before the data line `index`.
inline std::string with_lines_before(const std::string& text, std::size_t index,
                                     const std::vector<std::string>& added) {
    std::vector<std::string> lines = damage::lines_of(text);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index + 1), added.begin(), added.end());
    return damage::joined(lines, "\r\n");
}

// UTF-16 without its byte order mark, as some editors save it.
inline std::string in_utf16_without_mark(const std::string& text, bool little_endian) {
    return damage::in_utf16(text, little_endian).substr(2);
}

// A saved mail whose header says its body is quoted-printable.
inline std::string in_a_quoted_printable_mail(const std::string& text) {
    std::string mail = damage::in_a_mail(damage::in_quoted_printable(text));
    std::size_t body = mail.find("\n\n");
    return mail.insert(body + 1, "Content-Transfer-Encoding: quoted-printable\n");
}

struct Case {
    const char* name;
    std::string (*make)(const std::string& text);  // the damage, done to an encoded text
    const char* mended;                            // what the repair says it mended, or null if it can't
    std::uint64_t fault_line = 0;                  // where it can't: the line it names, and why
    const char* fault = nullptr;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const CHANGED = "a character that no encoder writes in the data";
const char* const LOST = "a character was lost: from this line on, the data's tokens don't come out whole";

// The damage the repair undoes, alone and together, and the damage it
// can't undo with certainty.
inline const std::vector<Case>& cases() {
    using namespace damage;
    static const std::vector<Case> all = {
        {"rewrapped_at_60", [](const std::string& t) { return rewrapped(t, 60); }, "data lines re-wrapped"},
        {"rewrapped_at_72", [](const std::string& t) { return rewrapped(t, 72); }, "data lines re-wrapped"},
        {"joined_in_pairs", joined_in_pairs, "data lines joined"},
        {"blanks_at_ends", [](const std::string& t) { return with_blanks_at_ends(t); }, "blanks at line ends"},
        {"tabs_at_ends", [](const std::string& t) { return with_blanks_at_ends(t, "\t"); }, "blanks at line ends"},
        {"quoted", quoted, "'> ' quoting"},
        {"in_a_mail", in_a_mail, "a mail header, a signature below the data"},
        {"cr_only", with_cr_only, "lines ended by CR alone"},
        {"cr_among_lf",
         [](const std::string& t) {
             std::vector<std::string> lines = lines_of(t);
             std::string mixed;
             for (std::size_t i = 0; i < lines.size(); ++i)
                 mixed += lines[i] + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\r\n" : "\n");
             return mixed;
         },
         "lines ended by CR alone"},
        {"utf8_order_mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, "a UTF-8 byte order mark"},
        {"utf16_le", [](const std::string& t) { return in_utf16(t, true); }, "UTF-16 (little-endian)"},
        {"utf16_be_without_mark", [](const std::string& t) { return in_utf16_without_mark(t, false); },
         "UTF-16 (big-endian)"},
        {"quoted_printable", in_quoted_printable, "quoted-printable"},
        {"quoted_printable_at_60", [](const std::string& t) { return in_quoted_printable(rewrapped(t, 60)); },
         "quoted-printable, data lines re-wrapped"},
        {"quoted_printable_mail", in_a_quoted_printable_mail,
         "a mail header, quoted-printable, a signature below the data"},
        {"rewrapped_and_quoted", [](const std::string& t) { return quoted(rewrapped(t, 72)); },
         "'> ' quoting, data lines re-wrapped"},

        {"changed_character",
         [](const std::string& t) { return with_data_line(t, DAMAGED, [](std::string* line) { (*line)[17] = '|'; }); },
         nullptr, DAMAGED + 2, CHANGED},
        {"lowercased_line",
         [](const std::string& t) {
             return with_data_line(t, DAMAGED, [](std::string* line) {
                 for (char& c : *line)
                     if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
             });
         },
         nullptr, DAMAGED + 2, CHANGED},
        {"lost_character",
         [](const std::string& t) { return with_data_line(t, DAMAGED, [](std::string* line) { line->erase(17, 1); }); },
         nullptr, DAMAGED + 2, LOST},
        {"cut_short",
         [](const std::string& t) {
             std::vector<std::string> lines = lines_of(t);
             lines.resize(DAMAGED + 2);
             lines.back().pop_back();
             return joined(lines, "\r\n");
         },
         nullptr, DAMAGED + 2, LOST},
        {"prose_between_data_lines",
         [](const std::string& t) {
             return with_lines_before(t, DAMAGED, {"", "Back in a moment, Bob."});
         },
         nullptr, DAMAGED + 3, "lines that are not data, with data after them"},
        {"two_texts",
         [](const std::string& t) {
             std::vector<std::string> lines = lines_of(t);
             lines.resize(DAMAGED + 1);
             return joined(lines, "\r\n") + another_text();
         },
         nullptr, DAMAGED + 2, CHANGED},
    };
    return all;
}

}  // namespace repair_cases
