// The judgement of a text: what, in an input being decoded, shows that it
// is not an encoded file as an encoder writes one, or that it was changed
// on its way (re-wrapped by mail, saved by an editor as UTF-16, quoted in a
// reply). The decoder notes it as it goes, in constant memory and without a
// second pass; the front ends say it once the run is over. quelp-encode
// --repair asks the same rules of a mail header and a binary signature.
//
// An encoder writes a name line, then data lines of whole tokens, at most
// LONGEST_LINE characters each before the LF (format/format.h), their groups of the
// characters "0" to "o" alone. Such a text, with CR LF or LF line ends,
// trailing 0x1A bytes, empty lines at its end or a last line without its
// LF, shows no damage at all.
#pragma once

#include <cstddef>
#include <cstdint>

// The kinds of damage, the most telling first: the first kind seen is what
// a message names before the others.
enum DamageKind {
    DAMAGE_BINARY,            // a known binary signature at the start: not a text at all
    DAMAGE_UTF16,             // UTF-16: its byte order mark, or a zero byte after each character
    DAMAGE_MAIL_HEADER,       // the first line is a mail header, so the whole mail was saved
    DAMAGE_QUOTED,            // every line begins with "> ", as a reply quotes
    DAMAGE_CR_ONLY,           // CR alone ends the lines, as old Macintosh files do
    DAMAGE_QUOTED_PRINTABLE,  // "=" ends lines and "=3D" stands for "=", as mail's quoted-printable has
    DAMAGE_BLANKS_AT_END,     // blanks or tabs after the last token of lines
    DAMAGE_LONG_LINES,        // data lines longer than an encoder writes: lines joined
    DAMAGE_BROKEN_TOKENS,     // data lines that end inside a token: lines re-wrapped
    DAMAGE_STRANGE_CHARS,     // groups holding characters that no encoder writes
    DAMAGE_ZERO_BYTES,        // zero bytes in the text
    DAMAGE_KINDS
};

struct DamageSeen {
    std::uint64_t count;       // lines (or, for a kind of the whole text, 1) that show it
    std::uint64_t first_line;  // the first of them, counting the name line as line 1
    std::uint64_t last_line;   // the last, so that a line is counted once
};

struct Judgement {
    DamageSeen seen[DAMAGE_KINDS];
    const char* binary_kind;     // what the signature at the start names, or null
    std::uint64_t lines;         // lines ended so far, the name line included
    unsigned line_flaws;         // what the decoder found in the tokens of the text it decodes (LINE_STRANGE...)
    std::uint64_t open_line;     // the line a piece without its LF was last decoded of, or 0
    std::uint64_t data_lines;    // lines after the name line, once the text has ended
    std::uint64_t quoted_lines;  // data lines that begin with "> " (or are ">" alone)
    std::uint64_t equals_lines;  // data lines with flawed tokens that end in "="
    std::uint64_t soft_breaks;   // those of them whose every "=" is as quoted-printable uses it
    std::uint64_t first_soft_break;
    std::uint64_t escaped_lines;  // those of them that hold "=3D"
    bool name_quoted;             // the name line begins with "> "
    bool name_cut;                // the name line ran past its piece, its end decoded as data: no repair gives it back
};

void judgement_start(Judgement* judgement);

// Judges the first piece the reader delivered: `size` bytes at `line`, as
// they stood at the start of the input (a UTF-8 byte order mark is
// dropped by the caller before, and never counts as damage).
void judge_name_line(Judgement* judgement, const char* line, std::size_t size);

// What the decoder notes, line by line. Lines that are whole plain groups,
// the bulk of any text, need nothing but the count of lines and a look at
// their last character; the rest is noted where the decoder meets a token
// that is not a plain group, or a piece.

// What the decoder found in a line's tokens.
constexpr unsigned LINE_STRANGE = 1;    // a group holds a character outside "0" to "o"
constexpr unsigned LINE_BROKEN = 2;     // the last token runs past the text
constexpr unsigned LINE_ENDS_HERE = 4;  // the text is the end of its line, not a piece of it

// Notes a text of `text` characters at `chars` in whose tokens the decoder
// found something wrong, `line_flaws`, and clears them; `ends_line` is
// LINE_ENDS_HERE or 0. Its
// blanks at the end, a reply's "> " before it, and a soft line break of
// quoted-printable after it show only there: a blank is in no plain group,
// and an escape moves the tokens after it.
void note_line_end(Judgement* judgement, const char* chars, std::size_t text, unsigned ends_line);

// Notes a piece the reader copied out, `stored` characters at `piece`: its
// zero bytes, and whether its line is longer than one piece.
void note_piece(Judgement* judgement, const char* piece, std::size_t stored);

// Counts the end of a line.
inline void note_line_ended(Judgement* judgement) { ++judgement->lines; }

// Notes that a piece of a line was decoded whose end has not come yet.
inline void note_line_left_open(Judgement* judgement) { judgement->open_line = judgement->lines + 1; }

// Settles the kinds that only the whole text shows: every line quoted, CR
// alone as the line end, quoted-printable. `lone_crs` is what the reader
// counted of CR bytes that no LF followed.
void judgement_end(Judgement* judgement, std::uint64_t lone_crs);

bool damage_seen(const Judgement* judgement, DamageKind kind);

// The kinds to name, a bit for each (1 << kind): those seen and not
// explained by another kind seen, as re-wrapped tokens are by quoting.
unsigned damage_named(const Judgement* judgement);

// Whether any damage was seen at all.
bool judgement_found_damage(const Judgement* judgement);

// Whether every kind seen is one that quelp-encode --repair undoes with
// certainty where it finds nothing else wrong: everything but a binary
// file, zero bytes and characters that no encoder writes.
bool damage_is_mendable(const Judgement* judgement);

// Says what was seen, in words, as one sentence without a full stop or a
// line end: the kinds in order, each with how much of it and where it was
// first seen. Writes at most `room` bytes, the last a zero byte, and
// returns the sentence's length.
std::size_t describe_damage(const Judgement* judgement, char* text, std::size_t room);

// Whether a line is a mail header, "Name: value", as a saved mail begins.
bool is_mail_header(const char* line, std::size_t size);

// What the signature that begins `bytes` says the file is, as words with
// their article ("a gzip file", "an ELF program"), or null: a binary file,
// no text at all.
const char* binary_signature(const unsigned char* bytes, std::size_t size);

// Whether the first `size` bytes of a file look like the start of an
// encoded text: a name line, then a first data line of whole tokens whose
// groups hold only "0" to "o". Used to keep a file that holds such a text
// from being replaced by mistake.
bool looks_like_encoded_text(const unsigned char* bytes, std::size_t size);
