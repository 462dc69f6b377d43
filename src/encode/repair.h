// The repair of an encoded text that was damaged on its way: re-wrapped or
// joined by mail, blanks added at line ends, quoted in a reply, saved with
// its mail's header and signature, with old Macintosh line ends, with a
// byte order mark, as UTF-16, or as quoted-printable. It writes a
// well-formed text with the same name line that decodes to what the text
// stood for before it was damaged, or, where a damage can't be undone with
// certainty, says which line and why, and writes nothing it can keep back.
//
// The fact it rests on: an encoder writes data lines of whole tokens, so
// the characters of all the data lines, once the damage of their journey is
// undone, joined and read as tokens from the start, give back every token.
// It then breaks them into lines again at token boundaries.
//
// Like the encoding (encoding.h), it does no input or output itself: its
// caller asks repair_next what to do, does it, and asks again, until the
// end, with the same requests. The name line is part of the text it hands
// over.
//
// What damage there is to undo is decided once, from the text's first
// REPAIR_LOOK_AHEAD bytes, never guessed line by line: "=3D" and "=" are
// characters of tokens, so quoted-printable is undone only where those
// bytes show it as a whole. The text is then read from its start again:
//   - A file whose size is known is read through once to check that it can
//     be mended, and then again to write its text, so that a text that
//     can't be mended leaves nothing written.
//   - A stream is checked as far as its first REPAIR_LOOK_AHEAD bytes, and then
//     written as it comes: a fault further on is found after text was
//     handed over (see Repair's lines_given).
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/sizes.h"
#include "encode/encoding.h"

// The look-ahead that the damage is decided from.
constexpr std::size_t REPAIR_LOOK_AHEAD = std::size_t{64} * 1024;
// The bytes read at once after it, as the encoding reads them.
constexpr std::size_t REPAIR_BLOCK = READ_BLOCK;
static_assert(REPAIR_LOOK_AHEAD <= REPAIR_BLOCK, "the look-ahead is read into the block");
// The smallest block the tests may ask for.
constexpr std::size_t SMALLEST_REPAIR_BLOCK = 4;

// A line longer than this comes to the line rules in pieces of it: it is
// longer than any line they judge as a whole (a mail header's, a name line,
// a signature's mark) needs.
constexpr std::size_t REPAIR_LINE_ROOM = 1024;

// The most characters a name line may have: as the DOS program reads it,
// more would make a data line of the rest.
constexpr std::size_t LONGEST_NAME_LINE = PIECE_CHARS;

// A block's text at most: each of its characters goes into a token, and
// a token of two or four characters begins at most one line, whose CR LF
// is two more; then the name line and its line end, and the characters of
// a token carried from the block before.
constexpr std::size_t REPAIR_TEXT_ROOM = 2 * REPAIR_BLOCK + LONGEST_NAME_LINE + 64;
// UTF-16 is read as UTF-8 this many bytes at a time, each two of which
// make at most three, and a character carried from the bytes before.
constexpr std::size_t REPAIR_UTF16_PART = std::size_t{16} * 1024;
constexpr std::size_t REPAIR_CHARS_ROOM = REPAIR_UTF16_PART / 2 * 3 + 8;

struct RepairChoices {
    unsigned width = DEFAULT_WIDTH;  // the longest data line, SHORTEST_WIDTH to LONGEST_WIDTH
    bool crlf = true;                // lines end in CR LF, else in LF
    // The name line to write instead of the text's own (its characters,
    // at most LONGEST_NAME_LINE of them, without a line end), or null.
    const char* name_line = nullptr;
    // Smaller blocks than the program's, at least SMALLEST_REPAIR_BLOCK, put
    // the seams between reads anywhere (the look-ahead is REPAIR_LOOK_AHEAD
    // bytes all the same, taken in such blocks); the tests use them.
    std::size_t block = REPAIR_BLOCK;
};

// What was mended, in the order a message names them.
enum RepairMended {
    MENDED_UTF16_LE,
    MENDED_UTF16_BE,
    MENDED_BYTE_ORDER_MARK,
    MENDED_MAIL_HEADER,
    MENDED_QUOTING,
    MENDED_CR_ONLY,  // lines ended by CR alone: all of them, or some among LF ones
    MENDED_QUOTED_PRINTABLE,
    MENDED_BLANKS,
    MENDED_JOINED,
    MENDED_REWRAPPED,
    MENDED_SIGNATURE,
    MENDED_PROSE,
    MENDED_KINDS
};

// Why a text can't be mended with certainty.
enum class RepairFault {
    None,
    Binary,                 // a binary file's signature begins it: see binary_kind
    NoName,                 // no name line: the text is empty, or all mail header
    LongName,               // the name line is longer than LONGEST_NAME_LINE
    NameControl,            // the name line holds a control character
    Strange,                // a character that no token holds where a token needs one
    Lost,                   // the data's tokens don't come out whole at its end
    ProseBetween,           // lines that are not data, with data after them
    BadEquals,              // quoted-printable, and an "=" it never writes
    QuotedPrintableUnsure,  // every "=" may be quoted-printable's, and the text reads as data both ways
    HalfCharacter,          // UTF-16 that ends inside a character
};

// The state of the pass over the text being made (see repair.cpp).
struct RepairPass {
    // The counts and places. The lines are the input's, from the text's start.
    std::uint64_t lfs, lone_crs;  // the look-ahead's LFs, and CRs no LF follows
    std::uint64_t lines;          // lines ended so far
    std::uint64_t line_chars;     // data characters in the line being taken, soft breaks joining lines
    std::uint64_t first_prose;    // the first line of prose below the data, or 0
    std::uint64_t token_line;     // the line where the token held began
    std::uint64_t first_cut;      // the first line that ended inside a token, or 0
    std::uint64_t longest_whole;  // the longest of the data lines before it
    std::uint64_t short_line;     // the first cut, where it is shorter than that, or 0
    std::uint64_t equals_seen;    // the look-ahead's "=", after the name line
    std::uint64_t first_equals;   // ... the line of the first
    std::uint64_t fault_line;
    std::size_t line_size;     // characters in `line`
    std::size_t name_size;     // characters in `name`
    std::size_t token_held;    // characters in `token`
    std::size_t equals_held;   // quoted-printable: characters of an escape begun in the piece before
    std::size_t header_lines;  // the survey: a mail header's lines after its first
    // The buffers.
    char line[REPAIR_LINE_ROOM];           // the line being gathered
    char name[3 * LONGEST_NAME_LINE + 8];  // the name line, as the text has it
    char token[4];                         // the characters of a token that the line before cut
    char equals[2];                        // ... of the escape begun, after its "="
    // Where the pass stands.
    unsigned high;  // UTF-16: a high surrogate that waits for its low one, or 0
    int state;      // where in the text the pass stands
    int line_kind;  // what the line taken in pieces is
    RepairFault fault;
    unsigned char odd;  // UTF-16: a byte of a character whose other byte is still to come
    bool odd_held;      // ... there is one
    bool at_start;      // no byte of the text taken yet
    bool ended;         // a 0x1A ended the text
    bool cr_before;     // the character before was a CR
    bool line_goes_on;  // a piece of this line was taken already
    bool soft_break;    // the line before ended in a quoted-printable soft break
    bool blanks_held;   // the piece before ended in blanks, of its line's end or not
    bool name_quoted;   // the name line begins with "> "
    bool after_name;    // the survey: a line after the name line was seen
    bool next_quoted;   // ... and it begins with ">"
    // What the look-ahead shows.
    bool header_says_qp;    // the mail header says the body is quoted-printable
    bool header_confirmed;  // the line after a mail header's first is one too, or ends it
    bool equals_astray;     // an "=" that quoted-printable never writes
    bool blanks_seen;       // blanks at the ends of the data lines
    // What was found.
    bool mended[MENDED_KINDS];
};

// One run's state and buffers, some 300 KiB: give it static storage or
// allocate it, not on the stack.
struct Repair {
    unsigned char block[REPAIR_BLOCK];
    char chars[REPAIR_CHARS_ROOM];
    RepairChoices choices;
    Layout layout;
    RepairPass pass;
    int stage;             // where the sequence stands
    int pass_kind;         // the pass under way
    bool from_file;        // a file whose size is known, else a stream
    std::uint64_t offset;  // a file: where the next block begins
    std::size_t held;      // bytes in `block`
    bool look_ended;       // the look-ahead holds the whole text
    bool text_given;       // text was handed over to be written
    bool block_ended;      // the input ended within the block just taken
    // What was decided from the look-ahead.
    int utf16;            // 0, or the byte order: 1 little-endian, 2 big-endian
    std::size_t skipped;  // the bytes of a byte order mark at the start
    bool cr_only;         // CR alone ends lines
    bool mail_header;     // the text begins with a mail header
    bool header_refuted;  // the first line reads as a mail header's, and the line after it says otherwise
    bool quoted;          // every line begins with "> ", as a reply quotes
    bool quoted_printable;
    bool quoted_printable_unsure;  // every "=" may be quoted-printable's: settled by trying
    std::uint64_t equals_seen;     // the look-ahead's "=", after the name line
    std::uint64_t first_equals;    // ... the line of the first
    bool strip_name_blanks;        // blanks at the name line's end are damage too
    // Once the step is End:
    RepairFault fault;          // None: the text was handed over whole
    std::uint64_t fault_line;   // the first line that can't be mended, counting the input's lines from 1
    const char* binary_kind;    // Binary: what kind of file it is, with its article ("a gzip file")
    bool mended[MENDED_KINDS];  // what was mended, where the text was handed over whole
    std::uint64_t lines_given;  // the input's lines whose text was handed over, before a fault
    std::uint64_t position;     // bytes read through in the last pass
    // The text, last: were it ever to outgrow its room, it would run past
    // the whole, where the sanitizer's tests see it, not into the state.
    char text[REPAIR_TEXT_ROOM];
};

// Starts the repair of a file of `size` bytes, read at offsets: twice, to
// its end as it is when read, should it change meanwhile.
void repair_start_file(Repair* repair, const RepairChoices* choices, std::uint64_t size);

// Starts the repair of a stream, read from its start to its end once.
void repair_start_stream(Repair* repair, const RepairChoices* choices);

// What the caller does next (Read, ReadAt, Write or End, as encoding.h has them).
EncodingRequest repair_next(Repair* repair);

// Tells how many bytes the read asked for brought: all of them, or fewer
// where the input ended.
void repair_got(Repair* repair, std::size_t count);
