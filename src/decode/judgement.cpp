// The judgement of a text.
#include "decode/judgement.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "decode/sizes.h"
#include "format/format.h"

namespace {

bool is_group_char(unsigned char c) { return c >= FIRST_VALUE_CHAR && c <= LAST_VALUE_CHAR; }

// Notes that `line` shows `kind`, once for each line however often it shows it.
void note(Judgement* judgement, DamageKind kind, std::uint64_t line) {
    DamageSeen* seen = &judgement->seen[kind];
    if (seen->count != 0 && seen->last_line == line) return;
    if (seen->count == 0) seen->first_line = line;
    seen->last_line = line;
    ++seen->count;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool begins_with(const char* line, std::size_t size, const char* prefix, bool any_case) {
    std::size_t length = std::strlen(prefix);
    if (size < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (any_case ? lower(line[i]) != lower(prefix[i]) : line[i] != prefix[i]) return false;
    return true;
}

// A line quoted as a reply quotes it: "> " before its text, or ">" alone.
bool is_quoted(const char* line, std::size_t size) {
    if (size == 0 || line[0] != '>') return false;
    return size == 1 || line[1] == ' ' || line[1] == '\n';
}

// The header fields a saved mail or news article begins with.
constexpr const char* MAIL_FIELDS[] = {
    "from",         "to",           "cc",           "subject",      "date",     "received", "return-path",
    "delivered-to", "message-id",   "mime-version", "content-type", "reply-to", "sender",   "newsgroups",
    "path",         "organization", "references",   "in-reply-to",  "x-",
};

// The text of a line, less its LF, and less a CR before that.
std::size_t text_size(const char* line, std::size_t size) {
    if (size > 0 && line[size - 1] == '\n') --size;
    if (size > 0 && line[size - 1] == '\r') --size;
    return size;
}

// What is wrong with the tokens of `size` characters: LINE_STRANGE where a
// group holds a character that no encoder writes, LINE_BROKEN where the
// last token runs past them.
unsigned token_flaws(const unsigned char* chars, std::size_t size) {
    unsigned found = 0;
    std::size_t p = 0;
    while (p < size) {
        std::size_t token = chars[p] == ZERO_RUN_MARK ? 2 : 4;
        if (p + token > size) return found | LINE_BROKEN;
        for (std::size_t i = 0; token == 4 && i < 4; ++i)
            if (!is_group_char(chars[p + i])) found |= LINE_STRANGE;
        p += token;
    }
    return found;
}

// Where the line that starts at `from` ends: the index of its LF, or
// `size` if none follows within `size` bytes.
std::size_t line_end(const unsigned char* bytes, std::size_t from, std::size_t size) {
    const void* lf = std::memchr(bytes + from, '\n', size - from);
    return lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes) : size;
}

// The kinds that a kind explains: where it is seen, the others are what it
// did to the text, and naming them too would only add noise.
unsigned explained_by(DamageKind kind) {
    unsigned all = (1u << DAMAGE_KINDS) - 1;
    switch (kind) {
        case DAMAGE_BINARY:
        case DAMAGE_UTF16:
            return all & ~(1u << kind);
        case DAMAGE_MAIL_HEADER:
            // Its other header lines and its signature are lines of prose.
            return 1u << DAMAGE_STRANGE_CHARS | 1u << DAMAGE_BROKEN_TOKENS | 1u << DAMAGE_BLANKS_AT_END;
        case DAMAGE_CR_ONLY:
            // The whole text is one line, cut into pieces anywhere.
            return 1u << DAMAGE_LONG_LINES | 1u << DAMAGE_BROKEN_TOKENS | 1u << DAMAGE_STRANGE_CHARS;
        case DAMAGE_QUOTED_PRINTABLE:
        case DAMAGE_ZERO_BYTES:
            // Tokens moved along their lines, or were cut short: escapes
            // made three characters of one, a zero byte ends a line's text
            // where it stands.
            return 1u << DAMAGE_BROKEN_TOKENS | 1u << DAMAGE_STRANGE_CHARS;
        case DAMAGE_LONG_LINES:
            // A line too long is cut into pieces, anywhere. (The pieces
            // after the first begin inside a token, so their characters
            // are not judged: note_line_end.)
            return 1u << DAMAGE_BROKEN_TOKENS;
        default:
            return 0;
    }
}

}  // namespace

unsigned damage_named(const Judgement* judgement) {
    unsigned seen = 0;
    for (int kind = 0; kind < DAMAGE_KINDS; ++kind)
        if (judgement->seen[kind].count != 0) seen |= 1u << kind;
    unsigned named = seen;
    for (int kind = 0; kind < DAMAGE_KINDS; ++kind)
        if (seen & 1u << kind) named &= ~explained_by(static_cast<DamageKind>(kind));
    return named;
}

namespace {

// Appends to a sentence, cutting it short rather than overrunning its room.
struct Sentence {
    char* text;
    std::size_t room;
    std::size_t size;
};

void add(Sentence* sentence, const char* words) {
    for (const char* c = words; *c != '\0'; ++c) {
        if (sentence->size + 1 < sentence->room) sentence->text[sentence->size] = *c;
        ++sentence->size;
    }
}

void add_number(Sentence* sentence, std::uint64_t number) {
    char digits[24];
    // Twenty digits hold any 64-bit count.
    (void)std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(number));
    add(sentence, digits);
}

// "12 of its 40 data lines", "its only data line", or "all its 40 data lines".
void add_how_many(Sentence* sentence, const Judgement* judgement, DamageKind kind) {
    std::uint64_t count = judgement->seen[kind].count, of = judgement->data_lines;
    if (judgement->lines == 0) {
        add(sentence, "its only line");
        return;
    }
    if (of < count) of = count;
    if (of == 1) {
        add(sentence, "its only data line");
        return;
    }
    if (count == of && of == 2) {
        add(sentence, "both its data lines");
        return;
    }
    add(sentence, count == of ? "all its " : "");
    if (count != of) {
        add_number(sentence, count);
        add(sentence, " of its ");
    }
    add_number(sentence, of);
    add(sentence, " data lines");
}

void add_first(Sentence* sentence, const Judgement* judgement, DamageKind kind) {
    if (judgement->lines == 0 || judgement->data_lines == 1) return;  // its only line
    if (judgement->seen[kind].count < 2) {
        add(sentence, ", line ");
    } else {
        add(sentence, ", the first line ");
    }
    add_number(sentence, judgement->seen[kind].first_line);
}

// What is said of the kinds seen line by line: "12 of its 40 data lines",
// the verb as the count asks, and the rest of the clause.
struct LinesSaid {
    DamageKind kind;
    const char* verb_for_one;
    const char* verb_for_more;
    const char* rest;
};

constexpr LinesSaid LINES_SAID[] = {
    {DAMAGE_BLANKS_AT_END, " ends", " end", " in blanks"},
    {DAMAGE_LONG_LINES, " is", " are", " longer than 98 characters, as joined lines are"},
    {DAMAGE_BROKEN_TOKENS, " ends", " end", " inside a group, as re-wrapped lines do"},
    {DAMAGE_STRANGE_CHARS, " holds", " hold", " characters that no encoder writes"},
    {DAMAGE_ZERO_BYTES, " holds", " hold", " zero bytes"},
};

void describe_kind(Sentence* sentence, const Judgement* judgement, DamageKind kind) {
    switch (kind) {
        case DAMAGE_BINARY:
            add(sentence, "it is ");
            add(sentence, judgement->binary_kind);
            add(sentence, ", not an encoded text");
            return;
        case DAMAGE_UTF16:
            add(sentence, "it is UTF-16 text, as some editors save, with a zero byte beside each character");
            return;
        case DAMAGE_MAIL_HEADER:
            add(sentence, "its first line is a mail header, so the whole mail was saved");
            return;
        case DAMAGE_QUOTED:
            add(sentence, "all its lines begin with \"> \", as a reply quotes them");
            return;
        case DAMAGE_CR_ONLY:
            add(sentence, "its lines end in CR alone, as old Macintosh files do");
            return;
        case DAMAGE_QUOTED_PRINTABLE:
            add(sentence, "it is quoted-printable, as mail sends it: \"=\" ends lines and \"=3D\" stands for \"=\", ");
            add(sentence, "seen first on line ");
            add_number(sentence, judgement->seen[kind].first_line);
            return;
        default:
            for (const LinesSaid& said : LINES_SAID) {
                if (said.kind != kind) continue;
                add_how_many(sentence, judgement, kind);
                add(sentence, judgement->seen[kind].count == 1 ? said.verb_for_one : said.verb_for_more);
                add(sentence, said.rest);
            }
            break;
    }
    add_first(sentence, judgement, kind);
}

void note_equals_at_end(Judgement* judgement, const char* chars, std::size_t text);

}  // namespace

static_assert(LONGEST_LINE == 98, "the sentence for long lines names the longest data line");

void judgement_start(Judgement* judgement) { *judgement = Judgement{}; }

void judge_name_line(Judgement* judgement, const char* line, std::size_t size) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    judgement->binary_kind = binary_signature(bytes, size);
    if (judgement->binary_kind) note(judgement, DAMAGE_BINARY, 1);
    // UTF-16 shows as its byte order mark, or as zero bytes between the
    // characters of the name.
    bool order_mark = size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    bool zero_between = size >= 2 && (bytes[0] == 0) != (bytes[1] == 0);
    if (!judgement->binary_kind && (order_mark || zero_between)) note(judgement, DAMAGE_UTF16, 1);
    if (std::memchr(line, '\0', size)) note(judgement, DAMAGE_ZERO_BYTES, 1);
    std::size_t text = text_size(line, size);
    if (is_mail_header(line, text)) note(judgement, DAMAGE_MAIL_HEADER, 1);
    judgement->name_quoted = is_quoted(line, size);
    // A piece that ends with no LF is a line longer than a piece, or, where
    // CR alone ends the lines (the reader drops every CR), the whole text.
    judgement->name_cut = size > 0 && line[size - 1] != '\n';
    if (size > 0 && line[size - 1] == '\n')
        note_line_ended(judgement);
    else if (size > 0)
        note_line_left_open(judgement);
}

[[gnu::noinline]] void note_line_end(Judgement* judgement, const char* chars, std::size_t text, unsigned ends_line) {
    std::uint64_t line = judgement->lines + 1;
    unsigned found = judgement->line_flaws;
    judgement->line_flaws = 0;
    if (ends_line && text != 0) {
        // Blanks after the tokens, and a reply's "> " before them, are
        // damages of their own: the tokens are judged without them.
        std::size_t size = text;
        while (size > 0 && (chars[size - 1] == ' ' || chars[size - 1] == '\t')) --size;
        if (size < text) note(judgement, DAMAGE_BLANKS_AT_END, line);
        std::size_t from = 0;
        if (is_quoted(chars, size)) {
            ++judgement->quoted_lines;
            from = size < 2 ? size : 2;
        }
        if (size < text || from > 0)
            found = token_flaws(reinterpret_cast<const unsigned char*>(chars + from), size - from);
        if (size > 0 && chars[size - 1] == '=') note_equals_at_end(judgement, chars, size);
    }
    // A line after one that ended inside a token begins inside it: it reads
    // a zero run's "~" and its count as characters of groups, which were
    // whole tokens before the line was re-wrapped.
    // So does a piece of a line after its first.
    const DamageSeen* broken = &judgement->seen[DAMAGE_BROKEN_TOKENS];
    bool continues_a_line = judgement->open_line == line;
    bool begins_inside_a_token = continues_a_line || (broken->count != 0 && broken->last_line + 1 == line);
    if (found & LINE_STRANGE && !begins_inside_a_token) note(judgement, DAMAGE_STRANGE_CHARS, line);
    if (found & LINE_BROKEN) note(judgement, DAMAGE_BROKEN_TOKENS, line);
}

namespace {

void note_equals_at_end(Judgement* judgement, const char* chars, std::size_t text) {
    // Quoted-printable writes "=" only as a soft line break at a line's end
    // or before two hexadecimal digits, and "=" itself as "=3D". In an
    // encoded text "=" is a character like any other, so a line counts only
    // where every "=" in it is used as quoted-printable uses it.
    ++judgement->equals_lines;
    bool escaped = false;
    for (std::size_t i = 0; i + 1 < text; ++i) {
        if (chars[i] != '=') continue;
        if (i + 3 > text - 1 || !std::isxdigit(static_cast<unsigned char>(chars[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(chars[i + 2])) ||
            std::islower(static_cast<unsigned char>(chars[i + 1])) ||
            std::islower(static_cast<unsigned char>(chars[i + 2])))
            return;
        escaped = escaped || (chars[i + 1] == '3' && chars[i + 2] == 'D');
        i += 2;
    }
    if (++judgement->soft_breaks == 1) judgement->first_soft_break = judgement->lines + 1;
    if (escaped) ++judgement->escaped_lines;
}

}  // namespace

[[gnu::noinline]] void note_piece(Judgement* judgement, const char* piece, std::size_t stored) {
    std::uint64_t line = judgement->lines + 1;
    if (std::memchr(piece, '\0', stored)) note(judgement, DAMAGE_ZERO_BYTES, line);
    if (stored == PIECE_CHARS && piece[stored - 1] != '\n') note(judgement, DAMAGE_LONG_LINES, line);
}

void judgement_end(Judgement* judgement, std::uint64_t lone_crs) {
    bool line_open = judgement->open_line != 0 && judgement->open_line == judgement->lines + 1;
    std::uint64_t lines = judgement->lines + (line_open ? 1 : 0);
    judgement->data_lines = lines > 1 ? lines - 1 : 0;
    // Empty lines at the end of a reply may have lost their "> ".
    if (judgement->name_quoted && judgement->quoted_lines * 2 > judgement->data_lines)
        note(judgement, DAMAGE_QUOTED, 1);
    if (lone_crs > 0 && judgement->lines == 0) note(judgement, DAMAGE_CR_ONLY, 1);
    // A line of an encoded text that happens to end in "=" and hold "=3D"
    // is rare, and such lines are never most of those that end in "=".
    if (judgement->soft_breaks * 2 > judgement->equals_lines && judgement->escaped_lines >= 2) {
        DamageSeen* seen = &judgement->seen[DAMAGE_QUOTED_PRINTABLE];
        seen->count = judgement->soft_breaks;
        seen->first_line = judgement->first_soft_break;
    }
}

bool damage_seen(const Judgement* judgement, DamageKind kind) { return judgement->seen[kind].count != 0; }

bool judgement_found_damage(const Judgement* judgement) { return damage_named(judgement) != 0; }

bool damage_is_mendable(const Judgement* judgement) {
    unsigned named = damage_named(judgement);
    unsigned never = 1u << DAMAGE_BINARY | 1u << DAMAGE_STRANGE_CHARS | 1u << DAMAGE_ZERO_BYTES;
    // A saved mail's signature holds characters no encoder writes: those
    // lines are dropped with the rest of the mail.
    if (named & 1u << DAMAGE_MAIL_HEADER) never &= ~(1u << DAMAGE_STRANGE_CHARS);
    // A mail's first header may run long: it goes with the rest of the
    // mail, and the name line is further down. Where CR alone ends the
    // lines, the name line ends at its CR.
    unsigned name_found_elsewhere = 1u << DAMAGE_MAIL_HEADER | 1u << DAMAGE_CR_ONLY;
    if (judgement->name_cut && !(named & name_found_elsewhere)) return false;
    return named != 0 && (named & never) == 0;
}

std::size_t describe_damage(const Judgement* judgement, char* text, std::size_t room) {
    Sentence sentence = {text, room, 0};
    unsigned named = damage_named(judgement);
    bool first = true;
    for (int kind = 0; kind < DAMAGE_KINDS; ++kind) {
        if (!(named & 1u << kind)) continue;
        if (!first) add(&sentence, "; ");
        describe_kind(&sentence, judgement, static_cast<DamageKind>(kind));
        first = false;
    }
    if (room > 0) text[sentence.size < room ? sentence.size : room - 1] = '\0';
    return sentence.size < room ? sentence.size : room - 1;
}

bool is_mail_header(const char* line, std::size_t size) {
    // A mailbox separates its mails by lines that begin "From ".
    if (begins_with(line, size, "From ", false)) return true;
    std::size_t colon = 0;
    while (colon < size && line[colon] != ':' && line[colon] != ' ') ++colon;
    if (colon == 0 || colon >= size || line[colon] != ':') return false;
    if (colon + 1 < size && line[colon + 1] != ' ' && line[colon + 1] != '\t') return false;
    for (const char* field : MAIL_FIELDS) {
        std::size_t length = std::strlen(field);
        bool prefix = field[length - 1] == '-';
        if ((prefix ? colon > length : colon == length) && begins_with(line, size, field, true)) return true;
    }
    return false;
}

const char* binary_signature(const unsigned char* bytes, std::size_t size) {
    struct Signature {
        const char* kind;
        const char* bytes;
        std::size_t size;
    };
    static constexpr Signature SIGNATURES[] = {
        {"a gzip file", "\x1F\x8B", 2},
        {"a zip archive", "PK\x03\x04", 4},
        {"a PNG image", "\x89PNG", 4},
        {"a JPEG image", "\xFF\xD8\xFF", 3},
        {"a PDF document", "%PDF-", 5},
        {"an ELF program",
         "\x7F"
         "ELF",
         4},
        {"a bzip2 file", "BZh", 3},
        {"an xz file",
         "\xFD"
         "7zXZ",
         5},
        {"a 7-Zip archive", "7z\xBC\xAF", 4},
        {"a zstd file", "\x28\xB5\x2F\xFD", 4},
        {"a DOS or Windows program", "MZ", 2},
        {"a GIF image", "GIF8", 4},
    };
    for (const Signature& signature : SIGNATURES) {
        if (size < signature.size || std::memcmp(bytes, signature.bytes, signature.size) != 0) continue;
        // Signatures of plain letters could begin a name: they count only
        // where a control byte other than a line end follows.
        bool letters = signature.bytes[0] >= 'A' && signature.bytes[0] <= 'Z';
        if (!letters) return signature.kind;
        for (std::size_t i = signature.size; i < size; ++i)
            if (bytes[i] < 0x20 && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\t') return signature.kind;
    }
    return nullptr;
}

bool looks_like_encoded_text(const unsigned char* bytes, std::size_t size) {
    std::size_t from = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    std::size_t name_end = line_end(bytes, from, size);
    if (name_end >= size || name_end - from > PIECE_CHARS) return false;
    for (std::size_t i = from; i < name_end; ++i)
        if (bytes[i] < 0x20 && !(bytes[i] == '\r' && i + 1 == name_end)) return false;
    std::size_t data = name_end + 1;
    std::size_t data_end = line_end(bytes, data, size);
    std::size_t text = text_size(reinterpret_cast<const char*>(bytes + data), data_end - data);
    return text > 0 && text <= WHOLE_LINE_CHARS && token_flaws(bytes + data, text) == 0;
}
