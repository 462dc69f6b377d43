// The repair: what the look-ahead shows, then the passes over the text.
//
// A pass takes the text's bytes in blocks and sends them through the
// undoing of each damage in the order they were done, the outermost first:
// bytes become characters (UTF-16 read, a byte order mark dropped, the
// text ended at a 0x1A), characters become lines (ended by LF, CR LF, or
// CR alone), and the line
// rules find the mail header, the name line and the data lines, undo the
// quoting, the quoted-printable and the blanks at line ends, and hand the
// data lines' characters to the tokens, which are checked and laid out
// again.
#include "encode/repair.h"

#include <cstring>

#include "decode/judgement.h"

namespace {

// Where the sequence stands. A stage that waits on the caller is named
// after what it waits for.
enum Stage {
    LOOK_READ,    // read the look-ahead: the text's first block
    LOOK_GOT,     // it was read
    DECIDE,       // decide from it, and check it
    FILE_READ,    // a file: read the next block of the pass
    FILE_GOT,     // it was read
    STREAM_READ,  // a stream: read the next block
    STREAM_GOT,   // it was read
    AFTER_BLOCK,  // a block was taken: end the pass, or hand over its text
    END,
};

// The passes over the text: two over the look-ahead, to decide what to
// undo, then one that checks, and one that writes.
enum PassKind { COUNT_LINE_ENDS, SURVEY, CHECK, WRITE };

// Where in the text a pass stands.
enum State {
    BEFORE_TEXT,   // nothing yet: the first line is a mail header's, or the name line
    IN_HEADER,     // a mail header, up to its first empty line
    AFTER_HEADER,  // empty lines between the mail header and the name line
    IN_NAME,       // the name line, which quoted-printable's soft breaks may continue
    AFTER_DATA,    // the line before was data, or the name line: this one must be data too
    AFTER_GAP,     // an empty line came after the data: what it holds tells what a line is
    IN_PROSE,      // prose below the data: no data may follow
    IN_SIGNATURE,  // a signature's mark came: the rest is dropped
};

// What the line being taken in pieces is.
enum LineKind { LINE_DATA, LINE_SKIPPED };

enum ByteOrder { NOT_UTF16, UTF16_LE, UTF16_BE };

constexpr unsigned char END_OF_TEXT = 0x1A;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_value_char(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - static_cast<unsigned>(FIRST_VALUE_CHAR) <=
           LARGEST_VALUE;
}

bool is_token_char(char c) { return is_value_char(c) || c == ZERO_RUN_MARK; }

// The value of an upper-case hexadecimal digit, as quoted-printable writes
// them, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_token_chars(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (!is_token_char(text[i])) return false;
    return true;
}

bool all_blanks(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (!is_blank(text[i])) return false;
    return true;
}

std::size_t without_blanks_at_end(const char* text, std::size_t size) {
    while (size > 0 && is_blank(text[size - 1])) --size;
    return size;
}

// Whether a line begins with `word`, letters in either case.
bool begins_with_folded(const char* text, std::size_t size, const char* word) {
    std::size_t length = std::strlen(word);
    if (size < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Whether a mail header's line says that its body is quoted-printable.
bool says_quoted_printable(const char* text, std::size_t size) {
    const char field[] = "content-transfer-encoding:";
    if (!begins_with_folded(text, size, field)) return false;
    std::size_t at = sizeof field - 1;
    while (at < size && is_blank(text[at])) ++at;
    return begins_with_folded(text + at, size - at, "quoted-printable");
}

// The length of the quote that begins a line of a reply: "> ", or ">"
// alone for an empty line; 0 if it has none.
std::size_t quote_length(const char* text, std::size_t size, bool whole) {
    if (size >= 2 && text[0] == '>' && text[1] == ' ') return 2;
    if (size == 1 && whole && text[0] == '>') return 1;
    return 0;
}

void fault(Repair* repair, RepairFault kind, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (pass->fault != RepairFault::None) return;
    pass->fault = kind;
    pass->fault_line = line;
}

bool failed(const Repair* repair) { return repair->pass.fault != RepairFault::None; }

void pass_begin(Repair* repair, int kind) {
    repair->pass_kind = kind;
    repair->pass = RepairPass{};
    repair->pass.at_start = true;
    layout_start(&repair->layout, repair->text, repair->choices.width, repair->choices.crlf);
    repair->position = 0;
}

// The tokens.

// Whether the `size` characters at `token`, a zero run's two or a group's
// four, are what an encoder writes: a group's characters from "0" to "o",
// a run's count from "0" to "o" or "~".
bool token_is_whole(const char* token, std::size_t size) {
    if (size == 2) return is_value_char(token[1]) || token[1] == ZERO_RUN_MARK;
    return is_value_char(token[0]) && is_value_char(token[1]) && is_value_char(token[2]) && is_value_char(token[3]);
}

// Whether the character at `at` of a token of `size` characters is one an
// encoder writes there.
bool token_is_whole_to(const char* token, std::size_t size, std::size_t at) {
    if (size == 2) return at == 0 || is_value_char(token[at]) || token[at] == ZERO_RUN_MARK;
    return is_value_char(token[at]);
}

std::size_t token_size(char first) { return first == ZERO_RUN_MARK ? 2 : 4; }

void lay_out(Repair* repair, const char* token, std::size_t size) {
    Layout* layout = &repair->layout;
    if (layout->line + size > layout->width) layout_end_line(layout);
    if (size == 4)
        std::memcpy(layout->text + layout->count, token, 4);
    else
        std::memcpy(layout->text + layout->count, token, 2);
    layout->count += size;
    layout->line += static_cast<unsigned>(size);
}

// The offset of the first character at `chars` that is not "0" to "o",
// or `size` if there is none. Eight at a time: of a byte's low seven bits,
// adding 0x50 sets the top bit from "0" (0x30) up, and adding 0x10 sets it
// past "o" (0x6F); a byte with the top bit set is none of them. No sum
// carries into the next byte.
std::size_t first_astray(const char* chars, std::size_t size) {
    static_assert(FIRST_VALUE_CHAR == 0x30 && LAST_VALUE_CHAR == 0x6F, "the bounds the sums find");
    constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, chars + at, 8);
        std::uint64_t low = word & 0x7F * EVERY_BYTE;
        std::uint64_t in_range = (low + 0x50 * EVERY_BYTE) & ~(low + 0x10 * EVERY_BYTE) & ~word;
        if ((in_range & 0x80 * EVERY_BYTE) != 0x80 * EVERY_BYTE) break;
    }
    while (at < size && is_value_char(chars[at])) ++at;
    return at;
}

// Lays out `groups` groups, four characters each, at `chars`.
void lay_out_groups(Layout* layout, const char* chars, std::size_t groups) {
    while (groups > 0) {
        std::size_t now = layout_room(layout, 4, groups);
        std::memcpy(layout->text + layout->count, chars, 4 * now);
        layout_added(layout, 4 * now);
        chars += 4 * now;
        groups -= now;
    }
}

// Takes the whole tokens that begin `chars`, and returns how many
// characters they hold; stops at a token that is not whole, with a fault.
// The groups up to the next zero run are taken together.
std::size_t take_tokens(Repair* repair, const char* chars, std::size_t size, std::uint64_t line) {
    bool writing = repair->pass_kind == WRITE;
    std::size_t at = 0;
    while (at < size) {
        if (chars[at] == ZERO_RUN_MARK) {
            if (at + 2 > size) break;
            if (!token_is_whole(chars + at, 2)) {
                fault(repair, RepairFault::Strange, line);
                break;
            }
            if (writing) lay_out(repair, chars + at, 2);
            at += 2;
            continue;
        }
        // The groups before the first character that no group holds: a
        // run's mark, where a run begins, or a character astray.
        std::size_t end = at + first_astray(chars + at, size - at);
        std::size_t groups = (end - at) / 4;
        if (groups == 0) {
            if (end == size) break;  // a group that the characters taken so far cut short
            fault(repair, RepairFault::Strange, line);
            break;
        }
        if (writing) lay_out_groups(&repair->layout, chars + at, groups);
        at += 4 * groups;
    }
    return at;
}

// Takes characters of a data line: completes the token that the characters
// before left open, takes the whole tokens, and holds the rest.
void take_data(Repair* repair, const char* chars, std::size_t size, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (size == 0 || failed(repair)) return;
    pass->line_chars += size;
    std::size_t at = 0;
    if (pass->token_held > 0) {
        std::size_t need = token_size(pass->token[0]);
        std::size_t before = pass->token_held;
        while (pass->token_held < need && at < size) pass->token[pass->token_held++] = chars[at++];
        if (pass->token_held < need) return;
        if (!token_is_whole(pass->token, need)) {
            // Named by the line of the first character that no token holds.
            std::size_t astray = 0;
            while (astray < need && token_is_whole_to(pass->token, need, astray)) ++astray;
            return fault(repair, RepairFault::Strange, astray < before ? pass->token_line : line);
        }
        if (repair->pass_kind == WRITE) lay_out(repair, pass->token, need);
        pass->token_held = 0;
    }
    at += take_tokens(repair, chars + at, size - at, line);
    if (failed(repair) || at == size) return;
    std::memcpy(pass->token, chars + at, size - at);
    pass->token_held = size - at;
    pass->token_line = line;
}

// A data line has ended (soft breaks joining lines into one): note whether
// it ended inside a token, as a re-wrapped line does, and whether it was
// longer than an encoder writes, as joined lines are.
//
// Where the first line cut inside a token is shorter than a line before
// it, all of which ended between tokens, as an encoder writes them (lines
// that fold cut are all as long), a character was lost from it: that is
// the line a fault names, even where the tokens, out of step from there
// on, meet a character astray only later.
void end_data_line(Repair* repair, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (pass->first_cut == 0 && pass->token_held == 0 && pass->line_chars > pass->longest_whole)
        pass->longest_whole = pass->line_chars;
    if (pass->token_held > 0) {
        pass->mended[MENDED_REWRAPPED] = true;
        if (pass->first_cut == 0) {
            pass->first_cut = line;
            if (pass->line_chars < pass->longest_whole) pass->short_line = line;
        }
    }
    if (pass->line_chars > LONGEST_WIDTH) pass->mended[MENDED_JOINED] = true;
    pass->line_chars = 0;
}

// Quoted-printable: takes a data line's characters, each "=XX" as the byte
// it stands for; an escape cut by the end of a piece is held. At the end of
// a line (`ends_line`), a last "=" is a soft break.
void take_quoted_printable(Repair* repair, const char* chars, std::size_t size, bool ends_line, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    // The characters undone, gathered to be taken at once.
    char undone[REPAIR_LINE_ROOM];
    std::size_t made = 0;
    std::size_t at = 0;
    while (at < size || pass->equals_held > 0) {
        if (made == sizeof undone) {
            take_data(repair, undone, made, line);
            made = 0;
        }
        if (pass->equals_held == 0) {
            const void* equals = std::memchr(chars + at, '=', size - at);
            std::size_t end = equals ? static_cast<std::size_t>(static_cast<const char*>(equals) - chars) : size;
            std::size_t now = end - at < sizeof undone - made ? end - at : sizeof undone - made;
            std::memcpy(undone + made, chars + at, now);
            made += now;
            at += now;
            if (at == end && equals) {
                ++at;
                pass->equals_held = 1;
            }
            continue;
        }
        while (pass->equals_held < 3 && at < size) pass->equals[pass->equals_held++ - 1] = chars[at++];
        if (pass->equals_held < 3) {
            if (!ends_line) break;
            if (pass->equals_held == 2) return fault(repair, RepairFault::BadEquals, line);
            // An "=" at the line's end joins the next line to it.
            pass->equals_held = 0;
            pass->soft_break = true;
            pass->mended[MENDED_QUOTED_PRINTABLE] = true;
            break;
        }
        int high = hex_value(pass->equals[0]), low = hex_value(pass->equals[1]);
        pass->equals_held = 0;
        if (high < 0 || low < 0) return fault(repair, RepairFault::BadEquals, line);
        undone[made++] = static_cast<char>(high * 16 + low);
        pass->mended[MENDED_QUOTED_PRINTABLE] = true;
    }
    take_data(repair, undone, made, line);
}

// The name line.

void give_name_line(Repair* repair) {
    RepairPass* pass = &repair->pass;
    const char* name = repair->choices.name_line ? repair->choices.name_line : pass->name;
    std::size_t size = repair->choices.name_line ? std::strlen(name) : pass->name_size;
    Layout* layout = &repair->layout;
    std::memcpy(layout->text + layout->count, name, size);
    layout->count += size;
    layout_end_line(layout);
}

bool has_control_char(const char* text, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// The name line has ended: its escapes are undone, blanks at its end are
// dropped where the data lines show that blanks were added, and it is
// handed on before the data.
void end_name_line(Repair* repair, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (repair->quoted_printable) {
        std::size_t size = 0;
        for (std::size_t at = 0; at < pass->name_size; ++at) {
            char c = pass->name[at];
            if (c == '=') {
                int high = at + 2 < pass->name_size ? hex_value(pass->name[at + 1]) : -1;
                int low = at + 2 < pass->name_size ? hex_value(pass->name[at + 2]) : -1;
                if (high < 0 || low < 0) return fault(repair, RepairFault::BadEquals, line);
                c = static_cast<char>(high * 16 + low);
                at += 2;
                pass->mended[MENDED_QUOTED_PRINTABLE] = true;
            }
            pass->name[size++] = c;
        }
        pass->name_size = size;
    }
    if (repair->strip_name_blanks) {
        std::size_t size = without_blanks_at_end(pass->name, pass->name_size);
        if (size < pass->name_size) pass->mended[MENDED_BLANKS] = true;
        pass->name_size = size;
    }
    // The survey judges the lines after the name line, however long it is:
    // they may show that blanks at its end are damage.
    if (repair->pass_kind != SURVEY && pass->name_size > LONGEST_NAME_LINE)
        return fault(repair, RepairFault::LongName, line);
    // No encoder writes a control character in a name line, and no damage
    // makes one: bytes that hold one are not an encoded text, unless the
    // name line given takes the place of this one.
    if (repair->pass_kind != SURVEY && !repair->choices.name_line && has_control_char(pass->name, pass->name_size))
        return fault(repair, RepairFault::NameControl, line);
    pass->state = AFTER_DATA;
    if (repair->pass_kind == WRITE) give_name_line(repair);
}

// Whether the text is a reply's quote: decided from the name line and the
// line after it, and in the look-ahead's survey, from the name line alone.
bool quoting(const Repair* repair) { return repair->pass_kind == SURVEY ? repair->pass.name_quoted : repair->quoted; }

void take_name_piece(Repair* repair, const char* text, std::size_t size, bool first, bool last, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (first) {
        std::size_t quote = quote_length(text, size, last);
        if (pass->name_size == 0 && !pass->soft_break) pass->name_quoted = quote == 2;
        if (quoting(repair)) {
            text += quote;
            size -= quote;
        }
        pass->soft_break = false;
    }
    if (size > sizeof pass->name - pass->name_size) {
        if (repair->pass_kind != SURVEY) return fault(repair, RepairFault::LongName, line);
        size = sizeof pass->name - pass->name_size;
    }
    std::memcpy(pass->name + pass->name_size, text, size);
    pass->name_size += size;
    if (!last) return;
    if (repair->quoted_printable) {
        // Blanks at the end of a quoted-printable line were added on its way.
        pass->name_size = without_blanks_at_end(pass->name, pass->name_size);
        if (pass->name_size > 0 && pass->name[pass->name_size - 1] == '=') {
            --pass->name_size;
            pass->soft_break = true;
            pass->mended[MENDED_QUOTED_PRINTABLE] = true;
            return;
        }
    }
    end_name_line(repair, line);
}

// The look-ahead's lines after the name line, each judged whole, for what
// they show: blanks at their ends, and the signs of quoted-printable.
void survey_line(Repair* repair, const char* text, std::size_t size, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    if (pass->name_quoted) {
        std::size_t quote = quote_length(text, size, true);
        text += quote;
        size -= quote;
    }
    std::size_t kept = without_blanks_at_end(text, size);
    if (kept == 2 && text[0] == '-' && text[1] == '-') {
        pass->state = IN_SIGNATURE;
        return;
    }
    if (kept > 0 && kept < size) pass->blanks_seen = true;
    // Quoted-printable writes "=" only before two hexadecimal digits, "="
    // itself as "=3D", or at a line's end as a soft break.
    for (std::size_t at = 0; at < kept; at += 3) {
        const void* equals = std::memchr(text + at, '=', kept - at);
        if (!equals) break;
        at = static_cast<std::size_t>(static_cast<const char*>(equals) - text);
        if (pass->equals_seen++ == 0) pass->first_equals = line;
        if (at + 1 == kept) break;
        if (at + 3 > kept || hex_value(text[at + 1]) < 0 || hex_value(text[at + 2]) < 0) {
            pass->equals_astray = true;
            break;
        }
    }
}

// A line below the data that is not data.
void begin_prose(RepairPass* pass, std::uint64_t line) {
    pass->state = IN_PROSE;
    if (pass->first_prose == 0) pass->first_prose = line;
    pass->mended[MENDED_PROSE] = true;
    pass->line_kind = LINE_SKIPPED;
}

// A piece of a line after the name line, as a pass that checks or writes
// takes it.
void take_body_piece(Repair* repair, const char* text, std::size_t size, bool first, bool last, std::uint64_t line) {
    RepairPass* pass = &repair->pass;
    bool continued = false;  // a soft break joins this line to the one before
    if (first) {
        continued = pass->soft_break;
        pass->soft_break = false;
        pass->blanks_held = false;
        pass->line_kind = LINE_DATA;
        if (repair->quoted) {
            std::size_t quote = quote_length(text, size, last);
            // A line without the quote is not part of what was quoted,
            // unless a soft break continues a quoted line onto it.
            if (quote == 0 && !continued) return begin_prose(pass, line);
            text += quote;
            size -= quote;
        }
    } else if (pass->line_kind == LINE_SKIPPED) {
        return;
    }
    std::size_t kept = without_blanks_at_end(text, size);
    // Blanks held from the piece before were inside the line, not at its end.
    if (pass->blanks_held && kept > 0) return fault(repair, RepairFault::Strange, line);
    if (kept < size) pass->blanks_held = true;
    if (first && last && !continued) {
        if (kept == 0) {
            if (pass->state == AFTER_DATA) pass->state = AFTER_GAP;
            return;
        }
        if (kept == 2 && text[0] == '-' && text[1] == '-') {
            pass->state = IN_SIGNATURE;
            pass->mended[MENDED_SIGNATURE] = true;
            return;
        }
    }
    if (first && !continued && pass->state != AFTER_DATA) {
        // After an empty line, a line is data only if it holds nothing else.
        if (!all_token_chars(text, kept)) return begin_prose(pass, line);
        if (pass->state == IN_PROSE) return fault(repair, RepairFault::ProseBetween, pass->first_prose);
    }
    pass->state = AFTER_DATA;
    if (repair->quoted_printable)
        take_quoted_printable(repair, text, kept, last, line);
    else
        take_data(repair, text, kept, line);
    if (!last || failed(repair)) return;
    if (pass->blanks_held) pass->mended[MENDED_BLANKS] = true;
    if (!pass->soft_break) end_data_line(repair, line);
}

bool is_field_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Whether a line has the shape of a mail header's field, any field: a name
// of letters, digits and "-", then ":" and a blank or the line's end. A
// data line holds no blank within it.
bool has_field_shape(const char* text, std::size_t size) {
    std::size_t at = 0;
    while (at < size && is_field_name_char(text[at])) ++at;
    return at > 0 && at < size && text[at] == ':' && (at + 1 == size || is_blank(text[at + 1]));
}

// Whether the text begins with a mail header: decided by the survey, which
// takes the first line for a header's where it is one (is_mail_header, which
// knows the fields a mail begins with) and the line after it is a field
// too, a field folded on, or the empty line that ends the header.
bool starts_mail_header(const Repair* repair, const char* text, std::size_t size) {
    if (repair->pass_kind != SURVEY) return repair->mail_header;
    return !repair->header_refuted && is_mail_header(text, size);
}

void take_header_piece(Repair* repair, const char* text, std::size_t size, bool first, bool last) {
    RepairPass* pass = &repair->pass;
    if (!first) return;
    bool ends_header = last && all_blanks(text, size);
    if (repair->pass_kind == SURVEY && ++pass->header_lines == 1)
        pass->header_confirmed = ends_header || has_field_shape(text, size) || (size > 0 && is_blank(text[0]));
    if (ends_header) {
        pass->state = AFTER_HEADER;
        return;
    }
    if (repair->pass_kind == SURVEY && says_quoted_printable(text, size)) pass->header_says_qp = true;
}

// Takes a piece of a line: `first` if it is the line's first, `last` if
// its end follows.
void take_piece(Repair* repair, const char* text, std::size_t size, bool first, bool last) {
    RepairPass* pass = &repair->pass;
    std::uint64_t line = pass->lines + 1;
    switch (pass->state) {
        case BEFORE_TEXT:
            if (first && starts_mail_header(repair, text, size)) {
                pass->state = IN_HEADER;
                pass->mended[MENDED_MAIL_HEADER] = true;
                return;
            }
            pass->state = IN_NAME;
            break;
        case IN_HEADER:
            return take_header_piece(repair, text, size, first, last);
        case AFTER_HEADER:
            if (first && last && all_blanks(text, size)) return;
            if (first) pass->state = IN_NAME;
            break;
        case IN_SIGNATURE:
            return;
        default:
            break;
    }
    if (pass->state == IN_NAME) return take_name_piece(repair, text, size, first, last, line);
    if (repair->pass_kind == SURVEY) {
        if (first && !pass->after_name) {
            pass->after_name = true;
            pass->next_quoted = quote_length(text, size, last) > 0;
        }
        if (first && last) survey_line(repair, text, size, line);
        return;
    }
    take_body_piece(repair, text, size, first, last, line);
}

// The lines.

void end_line(Repair* repair) {
    RepairPass* pass = &repair->pass;
    take_piece(repair, pass->line, pass->line_size, !pass->line_goes_on, true);
    pass->line_size = 0;
    pass->line_goes_on = false;
    ++pass->lines;
}

// Adds characters to the line being gathered, handing on each piece that
// fills the line buffer.
void gather(Repair* repair, const char* chars, std::size_t size) {
    RepairPass* pass = &repair->pass;
    while (size > 0 && !failed(repair)) {
        if (pass->line_size == REPAIR_LINE_ROOM) {
            take_piece(repair, pass->line, pass->line_size, !pass->line_goes_on, false);
            pass->line_goes_on = true;
            pass->line_size = 0;
        }
        std::size_t now = REPAIR_LINE_ROOM - pass->line_size;
        if (now > size) now = size;
        std::memcpy(pass->line + pass->line_size, chars, now);
        pass->line_size += now;
        chars += now;
        size -= now;
    }
}

// Gathers characters of a line in which CR ends lines too: a CR, or a run
// of them, before any character but an LF. A run at the end is held until
// what follows it shows which it is.
void gather_ended_by_crs(Repair* repair, const char* chars, std::size_t size) {
    RepairPass* pass = &repair->pass;
    for (std::size_t at = 0; at < size && !failed(repair);) {
        if (chars[at] == '\r') {
            pass->cr_before = true;
            ++at;
            continue;
        }
        if (pass->cr_before) {
            pass->cr_before = false;
            pass->mended[MENDED_CR_ONLY] = true;
            end_line(repair);
        }
        const void* cr = std::memchr(chars + at, '\r', size - at);
        std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - chars) : size;
        gather(repair, chars + at, end - at);
        at = end;
    }
}

// Lines end in LF, CR LF, or CR alone where LF ends the others: DOS would
// drop such a CR, and join the lines on either side of it, so that a text
// whose line ends were mixed, Macintosh and DOS, would lose the start of
// its data to its name line. A run of CRs before an LF, as a text
// converted twice has it, is part of the LF's line end.
void take_lines(Repair* repair, const char* chars, std::size_t size) {
    RepairPass* pass = &repair->pass;
    while (size > 0 && !failed(repair)) {
        const void* found = std::memchr(chars, '\n', size);
        std::size_t span = found ? static_cast<std::size_t>(static_cast<const char*>(found) - chars) : size;
        if (!found) return gather_ended_by_crs(repair, chars, span);
        // The most common case: a whole line in the block, with no CR but
        // the one before its LF, is taken where it stands.
        std::size_t text = span > 0 && chars[span - 1] == '\r' ? span - 1 : span;
        if (pass->line_size == 0 && !pass->line_goes_on && !pass->cr_before && text <= REPAIR_LINE_ROOM &&
            !std::memchr(chars, '\r', text)) {
            take_piece(repair, chars, text, true, true);
            ++pass->lines;
        } else {
            gather_ended_by_crs(repair, chars, span);
            pass->cr_before = false;
            if (!failed(repair)) end_line(repair);
        }
        chars += span + 1;
        size -= span + 1;
    }
}

// CR alone ends lines, as do LF and CR LF.
void take_cr_lines(Repair* repair, const char* chars, std::size_t size) {
    RepairPass* pass = &repair->pass;
    for (std::size_t at = 0; at < size && !failed(repair);) {
        char c = chars[at];
        if (c == '\r' || c == '\n') {
            if (!(c == '\n' && pass->cr_before)) end_line(repair);
            pass->cr_before = c == '\r';
            ++at;
            continue;
        }
        pass->cr_before = false;
        std::size_t end = at;
        while (end < size && chars[end] != '\r' && chars[end] != '\n') ++end;
        gather(repair, chars + at, end - at);
        at = end;
    }
}

// Counts the line ends of the look-ahead: LF, and CR bytes no LF follows.
void count_line_ends(RepairPass* pass, const char* chars, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        char c = chars[at];
        if (c != '\n' && pass->cr_before) ++pass->lone_crs;
        if (c == '\n') ++pass->lfs;
        pass->cr_before = c == '\r';
    }
}

void take_chars(Repair* repair, const char* chars, std::size_t size) {
    if (repair->pass_kind == COUNT_LINE_ENDS)
        count_line_ends(&repair->pass, chars, size);
    else if (repair->cr_only)
        take_cr_lines(repair, chars, size);
    else
        take_lines(repair, chars, size);
}

// The characters.

std::size_t put_utf8(char* out, unsigned code) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

// UTF-16 becomes UTF-8 (a surrogate without its other half as the three
// bytes it would have alone, as WTF-8 has it), up to a 0x1A, a part at a
// time.
void take_utf16_part(Repair* repair, const unsigned char* bytes, std::size_t size) {
    RepairPass* pass = &repair->pass;
    char* out = repair->chars;
    std::size_t made = 0;
    std::size_t at = 0;
    while (at < size) {
        unsigned first, second;
        if (pass->odd_held) {
            first = pass->odd;
            second = bytes[at++];
            pass->odd_held = false;
        } else if (at + 1 < size) {
            first = bytes[at];
            second = bytes[at + 1];
            at += 2;
        } else {
            pass->odd = bytes[at++];
            pass->odd_held = true;
            break;
        }
        unsigned unit = repair->utf16 == UTF16_LE ? (second << 8 | first) : (first << 8 | second);
        if (pass->high != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                made += put_utf8(out + made, 0x10000 + ((pass->high - 0xD800) << 10) + (unit - 0xDC00));
                pass->high = 0;
                continue;
            }
            made += put_utf8(out + made, pass->high);
            pass->high = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            pass->high = unit;
            continue;
        }
        if (unit == END_OF_TEXT) {
            pass->ended = true;
            break;
        }
        made += put_utf8(out + made, unit);
    }
    take_chars(repair, out, made);
}

void take_utf16(Repair* repair, const unsigned char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size && !repair->pass.ended && !failed(repair); at += REPAIR_UTF16_PART)
        take_utf16_part(repair, bytes + at, size - at < REPAIR_UTF16_PART ? size - at : REPAIR_UTF16_PART);
}

void take_bytes(Repair* repair, const unsigned char* bytes, std::size_t size) {
    RepairPass* pass = &repair->pass;
    repair->position += size;
    if (pass->ended || failed(repair)) return;
    if (pass->at_start) {
        // The first block holds the whole mark (SMALLEST_REPAIR_BLOCK).
        std::size_t skip = repair->skipped < size ? repair->skipped : size;
        bytes += skip;
        size -= skip;
        pass->at_start = false;
    }
    if (repair->utf16 != NOT_UTF16) return take_utf16(repair, bytes, size);
    const void* end = std::memchr(bytes, END_OF_TEXT, size);
    if (end) {
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - bytes);
        pass->ended = true;
    }
    take_chars(repair, reinterpret_cast<const char*>(bytes), size);
}

// The text has ended: what was left open is settled.
void pass_end(Repair* repair) {
    RepairPass* pass = &repair->pass;
    if (failed(repair)) return;
    if (repair->pass_kind == COUNT_LINE_ENDS) {
        if (pass->cr_before) ++pass->lone_crs;
        return;
    }
    if (!pass->ended && (pass->odd_held || pass->high != 0))
        return fault(repair, RepairFault::HalfCharacter, pass->lines + 1);
    if (pass->line_size > 0 || pass->line_goes_on) end_line(repair);
    if (failed(repair) || repair->pass_kind == SURVEY) return;
    if (pass->state == BEFORE_TEXT || pass->state == IN_HEADER || pass->state == AFTER_HEADER)
        return fault(repair, RepairFault::NoName, pass->lines > 0 ? pass->lines : 1);
    if (pass->state == IN_NAME) end_name_line(repair, pass->lines);
    if (failed(repair)) return;
    if (pass->soft_break) end_data_line(repair, pass->lines);
    if (pass->token_held > 0)
        return fault(repair, RepairFault::Lost, pass->short_line ? pass->short_line : pass->first_cut);
    if (repair->pass_kind == WRITE) layout_finish(&repair->layout);
}

// Whether the text ends within the look-ahead: the input does, or a 0x1A
// ends the text there.
bool look_ahead_holds_text(const Repair* repair) { return repair->look_ended || repair->pass.ended; }

void survey_look_ahead(Repair* repair) {
    pass_begin(repair, SURVEY);
    take_bytes(repair, repair->block, repair->held);
    if (look_ahead_holds_text(repair)) pass_end(repair);
}

// Decides from the look-ahead what to undo.
void decide(Repair* repair) {
    const unsigned char* bytes = repair->block;
    std::size_t size = repair->held;
    // The first line, as the decoder's judgement looks at it: a 0x1A that
    // ends a DOS text is a control byte, which makes letters a signature.
    const void* lf = std::memchr(bytes, '\n', size < PIECE_CHARS ? size : PIECE_CHARS);
    std::size_t first_line = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes) + 1
                                : (size < PIECE_CHARS ? size : PIECE_CHARS);
    repair->binary_kind = binary_signature(bytes, first_line);
    if (repair->binary_kind) {
        repair->pass.fault = RepairFault::Binary;
        repair->pass.fault_line = 1;
        return;
    }
    // UTF-16 shows as its byte order mark, or as a zero byte beside the
    // name line's first character: no name line of a text holds one.
    repair->utf16 = NOT_UTF16;
    repair->skipped = 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        repair->utf16 = UTF16_LE;
        repair->skipped = 2;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        repair->utf16 = UTF16_BE;
        repair->skipped = 2;
    } else if (size >= 2 && bytes[0] != 0 && bytes[1] == 0) {
        repair->utf16 = UTF16_LE;
    } else if (size >= 2 && bytes[0] == 0 && bytes[1] != 0) {
        repair->utf16 = UTF16_BE;
    } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        repair->skipped = 3;
    }
    repair->cr_only = false;
    repair->quoted = false;
    repair->quoted_printable = false;
    repair->strip_name_blanks = false;

    pass_begin(repair, COUNT_LINE_ENDS);
    take_bytes(repair, bytes, size);
    if (look_ahead_holds_text(repair)) pass_end(repair);
    repair->cr_only = repair->pass.lfs == 0 && repair->pass.lone_crs > 0;

    repair->mail_header = false;
    repair->header_refuted = false;
    survey_look_ahead(repair);
    // A first line that reads as a mail header's, which the line after it
    // does not bear out, is the name line ("From me.txt").
    const RepairPass* survey = &repair->pass;
    bool header_seen = survey->mended[MENDED_MAIL_HEADER];
    if (header_seen && !survey->header_confirmed && (survey->header_lines > 0 || look_ahead_holds_text(repair))) {
        repair->header_refuted = true;
        survey_look_ahead(repair);
        header_seen = false;
    }
    repair->mail_header = header_seen;
    // Quoted-printable as the header says, and never where an "=" is one it
    // never writes; otherwise, where every "=" may be its, it is settled by
    // trying (settle_quoted_printable).
    repair->quoted_printable = survey->header_says_qp;
    repair->quoted_printable_unsure = !survey->header_says_qp && !survey->equals_astray && survey->equals_seen > 0;
    repair->equals_seen = survey->equals_seen;
    repair->first_equals = survey->first_equals;
    repair->strip_name_blanks = survey->blanks_seen;
    // A reply quotes every line: a name line that begins "> " is quoted if
    // the line after it is too.
    repair->quoted = survey->name_quoted && (survey->next_quoted || !survey->after_name);
    repair->pass.fault = RepairFault::None;
}

// Takes the look-ahead in blocks of the size chosen, as the reads after it
// come, so that a small block puts the seams anywhere.
void take_blocks(Repair* repair, const unsigned char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; at += repair->choices.block) {
        std::size_t now = size - at < repair->choices.block ? size - at : repair->choices.block;
        take_bytes(repair, bytes + at, now);
    }
}

// Checks the look-ahead, as decided so far; returns whether it can be
// mended so.
bool look_ahead_checks(Repair* repair) {
    pass_begin(repair, CHECK);
    take_blocks(repair, repair->block, repair->held);
    if (look_ahead_holds_text(repair)) pass_end(repair);
    return !failed(repair);
}

// The "=" that quoted-printable would undo where a text shows every "=" as
// an escape or a soft break. In an encoded text "=" is a character like
// any other, followed by two hexadecimal digits one time in 16 and ending
// a line one time in some 70, so that a text of many reads as
// quoted-printable only by the rarest chance, but one of a few may.
constexpr std::uint64_t CLEAR_EQUALS = 8;

// Settles whether the text is quoted-printable where every "=" may be:
// where the look-ahead reads as whole tokens only one way, that is the
// way; where it reads both ways, as quoted-printable only where it holds
// CLEAR_EQUALS "=" or more, and with fewer the text can't be mended with
// certainty. Undone where it was not, or not undone where it was, the
// escapes and soft breaks put the tokens out of step, which a check finds
// unless they happen to even each other out.
void settle_quoted_printable(Repair* repair) {
    repair->quoted_printable = true;
    bool reads_undone = look_ahead_checks(repair);
    repair->quoted_printable = false;
    bool reads_as_it_is = look_ahead_checks(repair);
    bool clear = repair->equals_seen >= CLEAR_EQUALS;
    repair->pass.fault = RepairFault::None;
    if (reads_undone != reads_as_it_is)
        repair->quoted_printable = reads_undone;
    else if (reads_undone && !clear)
        fault(repair, RepairFault::QuotedPrintableUnsure, repair->first_equals);
    else
        repair->quoted_printable = clear;
}

EncodingRequest read_request(EncodingStep step, unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return EncodingRequest{step, bytes, nullptr, size, offset};
}

// Ends the sequence with what the last pass found.
void finish(Repair* repair) {
    const RepairPass* pass = &repair->pass;
    repair->fault = pass->fault;
    repair->fault_line = pass->fault_line;
    if (pass->fault == RepairFault::Strange && pass->short_line > 0) {
        repair->fault = RepairFault::Lost;
        repair->fault_line = pass->short_line;
    }
    for (int kind = 0; kind < MENDED_KINDS; ++kind) repair->mended[kind] = pass->mended[kind];
    repair->mended[MENDED_UTF16_LE] = repair->utf16 == UTF16_LE;
    repair->mended[MENDED_UTF16_BE] = repair->utf16 == UTF16_BE;
    repair->mended[MENDED_BYTE_ORDER_MARK] = repair->utf16 == NOT_UTF16 && repair->skipped > 0;
    repair->mended[MENDED_CR_ONLY] = repair->mended[MENDED_CR_ONLY] || repair->cr_only;
    repair->mended[MENDED_QUOTING] = repair->quoted;
    // Lines cut inside tokens say more than lines too long.
    if (repair->mended[MENDED_REWRAPPED]) repair->mended[MENDED_JOINED] = false;
    repair->stage = END;
}

// Starts the pass that writes, from the text's start.
void begin_writing(Repair* repair) {
    pass_begin(repair, WRITE);
    repair->offset = 0;
}

void start(Repair* repair, const RepairChoices* choices, bool from_file) {
    repair->choices = *choices;
    RepairChoices* own = &repair->choices;
    if (own->block < SMALLEST_REPAIR_BLOCK || own->block > REPAIR_BLOCK) own->block = REPAIR_BLOCK;
    repair->from_file = from_file;
    repair->stage = LOOK_READ;
    repair->offset = 0;
    repair->held = 0;
    repair->text_given = false;
    repair->fault = RepairFault::None;
    repair->fault_line = 0;
    repair->binary_kind = nullptr;
    repair->lines_given = 0;
    repair->position = 0;
    repair->pass_kind = SURVEY;
    repair->pass = RepairPass{};
    layout_start(&repair->layout, repair->text, own->width, own->crlf);
    for (bool& mended : repair->mended) mended = false;
}

}  // namespace

void repair_start_file(Repair* repair, const RepairChoices* choices, std::uint64_t size) {
    (void)size;
    start(repair, choices, true);
}

void repair_start_stream(Repair* repair, const RepairChoices* choices) { start(repair, choices, false); }

EncodingRequest repair_next(Repair* repair) {
    if (repair->text_given) repair->layout.count = 0;
    repair->text_given = false;
    // A read that was never answered brought nothing.
    if (repair->stage == LOOK_GOT || repair->stage == FILE_GOT || repair->stage == STREAM_GOT) repair_got(repair, 0);
    std::size_t block = repair->choices.block;
    for (;;) {
        switch (repair->stage) {
            case LOOK_READ:
                repair->stage = LOOK_GOT;
                return read_request(repair->from_file ? EncodingStep::ReadAt : EncodingStep::Read, repair->block,
                                    REPAIR_LOOK_AHEAD, 0);
            case DECIDE:
                decide(repair);
                if (!failed(repair) && repair->quoted_printable_unsure) settle_quoted_printable(repair);
                if (failed(repair)) {
                    finish(repair);
                    break;
                }
                // The look-ahead is checked before anything is written.
                if (!look_ahead_checks(repair)) {
                    finish(repair);
                    break;
                }
                if (repair->from_file && !look_ahead_holds_text(repair)) {
                    repair->offset = repair->held;
                    repair->stage = FILE_READ;
                    break;
                }
                begin_writing(repair);
                if (repair->from_file) {
                    repair->stage = FILE_READ;
                    break;
                }
                // A stream can't be read again: the look-ahead, still held,
                // is the start of the text written.
                take_blocks(repair, repair->block, repair->held);
                repair->block_ended = repair->look_ended;
                repair->stage = AFTER_BLOCK;
                break;
            case FILE_READ:
                repair->stage = FILE_GOT;
                return read_request(EncodingStep::ReadAt, repair->block, block, repair->offset);
            case STREAM_READ:
                repair->stage = STREAM_GOT;
                return read_request(EncodingStep::Read, repair->block, block, 0);
            case AFTER_BLOCK: {
                // A 0x1A ends the text, and nothing after it is read.
                if (repair->pass.ended) repair->block_ended = true;
                if (repair->block_ended) pass_end(repair);
                if (failed(repair)) {
                    finish(repair);
                    break;
                }
                if (repair->pass_kind == CHECK) {
                    if (repair->block_ended) begin_writing(repair);
                    repair->stage = FILE_READ;
                    break;
                }
                repair->stage = repair->block_ended ? END : repair->from_file ? FILE_READ : STREAM_READ;
                if (repair->block_ended) finish(repair);
                if (repair->layout.count == 0) break;
                const RepairPass* pass = &repair->pass;
                repair->lines_given = pass->token_held > 0 ? pass->token_line - 1 : pass->lines;
                repair->text_given = true;
                return EncodingRequest{EncodingStep::Write, nullptr, repair->text, repair->layout.count, 0};
            }
            default:
                return EncodingRequest{EncodingStep::End, nullptr, nullptr, 0, 0};
        }
    }
}

void repair_got(Repair* repair, std::size_t count) {
    std::size_t block = repair->choices.block;
    switch (repair->stage) {
        case LOOK_GOT:
            repair->held = count;
            repair->look_ended = count < REPAIR_LOOK_AHEAD;
            repair->stage = DECIDE;
            break;
        case FILE_GOT:
        case STREAM_GOT:
            take_bytes(repair, repair->block, count);
            repair->offset += count;
            repair->block_ended = count < block;
            repair->stage = AFTER_BLOCK;
            break;
        default:
            break;
    }
}
