// What mail, news, editors and old disks do to an encoded text on its way,
// each as a function of the text: the judgement's tests name the damage
// each one leaves, and the repair's tests undo it. A text here is a name
// line and data lines, each ending in LF or CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace damage {

// The lines of `text`, without their line ends; a last line without one
// is a line too.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t lf = text.find('\n', from);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::size_t size = end - from;
        if (size > 0 && text[end - 1] == '\r') --size;
        lines.push_back(text.substr(from, size));
        from = end + 1;
    }
    return lines;
}

inline std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// Every line longer than `width` cut into lines of `width` characters, as
// fold(1) and mail programs re-wrap them, wherever the cut falls.
inline std::string rewrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(text)) {
        std::size_t at = 0;
        do {
            lines.push_back(line.substr(at, width));
            at += width;
        } while (at < line.size());
    }
    return joined(lines);
}

// The data lines joined in pairs, the name line left alone.
inline std::string joined_in_pairs(const std::string& text) {
    std::vector<std::string> lines = lines_of(text), out;
    if (!lines.empty()) out.push_back(lines[0]);
    for (std::size_t i = 1; i < lines.size(); i += 2)
        out.push_back(lines[i] + (i + 1 < lines.size() ? lines[i + 1] : ""));
    return joined(out);
}

// `blanks` added at the end of every line.
inline std::string with_blanks_at_ends(const std::string& text, const std::string& blanks = "  ") {
    std::vector<std::string> lines = lines_of(text);
    for (std::string& line : lines) line += blanks;
    return joined(lines);
}

// Every line quoted as a reply quotes it.
inline std::string quoted(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    for (std::string& line : lines) line = line.empty() ? ">" : "> " + line;
    return joined(lines);
}

// The text as a saved mail: a header above it and a signature below.
inline std::string in_a_mail(const std::string& text) {
    return "From: Alice <alice@example.com>\nTo: Bob <bob@example.com>\nSubject: the file\n\n" + text +
           "-- \nAlice, who sends files\n";
}

// Lines ended by CR alone, as old Macintosh files end them.
inline std::string with_cr_only(const std::string& text) { return joined(lines_of(text), "\r"); }

// UTF-16, little-endian or big-endian, with its byte order mark.
inline std::string in_utf16(const std::string& text, bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
        out += little_endian ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
    }
    return out;
}

// Quoted-printable, as mail sends a text: "=" written "=3D", and lines
// longer than 76 characters broken by a soft line break, "=" at the end.
inline std::string in_quoted_printable(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(text)) {
        std::string escaped;
        for (char c : line) escaped += c == '=' ? std::string("=3D") : std::string(1, c);
        std::size_t at = 0;
        while (escaped.size() - at > 76) {
            std::size_t cut = at + 75;
            // An escape is never cut in two.
            if (escaped[cut - 1] == '=')
                cut -= 1;
            else if (escaped[cut - 2] == '=')
                cut -= 2;
            out.push_back(escaped.substr(at, cut - at) + "=");
            at = cut;
        }
        out.push_back(escaped.substr(at));
    }
    return joined(out);
}

}  // namespace damage
