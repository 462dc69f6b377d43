// The line decoder, and the decoding that asks for its reads and writes.
#include <cstring>

#include "decode/decoding.h"
#include "decode/group_steps.h"
#include "decode/sizes.h"
#include "format/format.h"

namespace {

// What follows a whole line's characters, as a token that runs past them
// takes it: the LF, the piece's terminating zero byte, and zero bytes.
constexpr char WHOLE_LINE_TAIL[] = {'\n', '\0', '\0'};
static_assert(sizeof WHOLE_LINE_TAIL == PIECE_GUARD + 1, "a whole line's tail stands in for a piece's end");

// A character's value: its code minus FIRST_VALUE_CHAR, signed.
int value(char c) { return static_cast<unsigned char>(c) - FIRST_VALUE_CHAR; }

// The rule for a group, which the steps follow for plain groups, many at a
// time: four values make 24 bits, the first value's bits the most significant.
// The sums and the divisions (which truncate toward zero) also give the
// bytes of values outside 0 to 63; the conversions keep the low eight bits.
void decode_group(const char* group, BlockOutput* out) {
    int x0 = value(group[0]), x1 = value(group[1]);
    int x2 = value(group[2]), x3 = value(group[3]);
    unsigned char* bytes = block_output_room(out);
    bytes[0] = static_cast<unsigned char>(4 * x0 + x1 / 16);
    bytes[1] = static_cast<unsigned char>(16 * x1 + x2 / 4);
    bytes[2] = static_cast<unsigned char>(64 * x2 + x3);
    block_output_put(out, 3);
}

void decode_zero_run(char count_char, BlockOutput* out) {
    int count = value(count_char);
    if (count <= 0) return;
    std::size_t zeros = static_cast<std::size_t>(count);
    if (zeros > OUTPUT_SLACK) {
        block_output_zeros(out, zeros);
        return;
    }
    // A fixed size is cheaper to clear than a counted one, and pieces of
    // 64 bytes are cleared with plain stores rather than a string
    // instruction, which takes long to start.
    for (std::size_t at = 0; at < OUTPUT_SLACK; at += 64) std::memset(block_output_room(out) + at, 0, 64);
    block_output_put(out, zeros);
}

// Decodes the token at `chars` that the group steps left: a zero run, or a
// group that holds a character outside "0" to "o" or runs past the `left`
// characters of the text, taking the characters that follow at `tail`.
// Returns the token's length. An encoder's text has only zero runs here:
// what else comes is noted in `flaws` for the judgement.
std::size_t decode_token(const char* chars, std::size_t left, const char* tail, BlockOutput* out, unsigned* flaws) {
    if (chars[0] == ZERO_RUN_MARK) {
        decode_zero_run(left > 1 ? chars[1] : tail[0], out);
        return 2;
    }
    if (left >= 4) {
        *flaws |= LINE_STRANGE;
        decode_group(chars, out);
        return 4;
    }
    char odd_group[4];
    std::memcpy(odd_group, chars, left);
    std::memcpy(odd_group + left, tail, 4 - left);
    decode_group(odd_group, out);
    return 4;
}

// Plain groups many at a time straight into the stream.
std::size_t decode_plain_text(const char* chars, std::size_t text, BlockOutput* out) {
    std::size_t taken = decode_plain_groups(chars, text, block_output_room(out));
    block_output_put(out, taken / 4 * 3);
    return taken;
}

// What is left of a text after its first token that is not a plain group:
// that token by itself, then plain groups again, and so on, noting its
// flaws for the judgement. Kept out of line: the loop's frame holds
// everything else it calls (HACKING.md, on speed), and this, inlined into
// it, made the loop slower on program-like files, where mixed text is
// common, when measured with bench/run.
__attribute__((noinline)) void decode_mixed_text(const char* chars, std::size_t text, const char* tail,
                                                 BlockOutput* out, Judgement* judgement) {
    std::size_t p = 0;
    for (;;) {
        // Zero runs often come several in a row, as long runs of zero
        // bytes take more than one.
        do {
            p += decode_token(chars + p, text - p, tail, out, &judgement->line_flaws);
            if (p >= text) {
                if (p > text) judgement->line_flaws |= LINE_BROKEN;
                return;
            }
        } while (chars[p] == ZERO_RUN_MARK);
        p += decode_plain_text(chars + p, text - p, out);
        if (p >= text) return;
    }
}

// Decodes the tokens that begin among the `text` characters at `chars`,
// where WIDE_READ bytes from any of them on can be read. A token that runs
// past them takes the characters that follow at `tail`. Most lines are
// plain groups to their end, the bulk of any encoded file, and are done
// in the first step. `ends_line` (LINE_ENDS_HERE or 0) tells whether the
// text ends its line, for the judgement.
void decode_text(const char* chars, std::size_t text, const char* tail, BlockOutput* out, Judgement* judgement,
                 unsigned ends_line) {
    std::size_t p = decode_plain_text(chars, text, out);
    if (p < text) {
        decode_mixed_text(chars + p, text - p, tail, out, judgement);
        if (judgement->line_flaws != 0) note_line_end(judgement, chars, text, ends_line);
    }
}

// Decodes one piece: `stored` characters at `piece`, then a zero byte and
// PIECE_GUARD more zero bytes. Its text ends at its first zero byte, or
// else at its LF, which only ever comes last.
void decode_piece(const char* piece, std::size_t stored, BlockOutput* out, Judgement* judgement) {
    note_piece(judgement, piece, stored);
    const char* zero = static_cast<const char*>(std::memchr(piece, '\0', stored));
    std::size_t text = zero ? static_cast<std::size_t>(zero - piece) : stored;
    bool has_lf = piece[stored - 1] == '\n';
    if (!zero && has_lf) --text;
    decode_text(piece, text, piece + text, out, judgement, has_lf && !zero ? LINE_ENDS_HERE : 0);
    if (has_lf)
        note_line_ended(judgement);
    else
        note_line_left_open(judgement);
}

// Where the decoding stands.
enum Stage : int {
    READING_NAME_LINE,  // the name line's piece is being read
    TAKING_LINES,       // lines are taken whole, or else read as pieces
    READING_PIECE,      // a piece is being read, `stored` characters so far
    HANDING_OVER_REST,  // the input has ended: the last bytes are to be handed over
    ENDED,
};

DecodingRequest read_request(Decoding* decoding) {
    return DecodingRequest{DecodingStep::Read, input_block(&decoding->in), INPUT_BLOCK};
}

// What decode_lines stopped for.
enum class Stop { BlockWaits, WantsBlock, InputEnded };

// Decodes lines, whole or as pieces, until a full block of output waits to
// be handed over, the reader needs the next block, or the input ends. The
// blocks a line fills are handed over once it is decoded: all its reads
// are done by then, so the writes come where they would have come had each
// block been written the moment it filled.
Stop decode_lines(Decoding* decoding) {
    InputStream* in = &decoding->in;
    BlockOutput* out = &decoding->out;
    Judgement* judgement = &decoding->judgement;
    char* piece = decoding->piece;
    // Nothing is handed over meanwhile: a block waits once the count
    // reaches this.
    const std::size_t block_full = out->handed + OUTPUT_BLOCK;
    for (;;) {
        if (decoding->stage == TAKING_LINES) {
            WholeLine line;
            LineLook look = LineLook::Whole;
            while ((look = take_whole_line(in, &line)) == LineLook::Whole) {
                decode_text(line.chars, line.size, WHOLE_LINE_TAIL, out, judgement, LINE_ENDS_HERE);
                note_line_ended(judgement);
                if (out->count >= block_full) return Stop::BlockWaits;
            }
            if (look == LineLook::WantsBlock) return Stop::WantsBlock;
            decoding->stage = READING_PIECE;
            decoding->stored = 0;
        }
        if (!read_piece(in, piece, &decoding->stored)) return Stop::WantsBlock;
        std::size_t stored = decoding->stored;
        if (stored == 0) {
            judgement_end(judgement, in->lone_crs);
            decoding->stage = HANDING_OVER_REST;
            return Stop::InputEnded;
        }
        decoding->stage = TAKING_LINES;
        for (std::size_t i = 1; i <= PIECE_GUARD; ++i) piece[stored + i] = '\0';
        decode_piece(piece, stored, out, judgement);
        if (out->count >= block_full) return Stop::BlockWaits;
    }
}

// Takes the name line, once its piece is read, and starts the judgement
// with it, as it stood at the start of the input.
void take_name_line(Decoding* decoding) {
    char* line = decoding->name_line;
    std::size_t stored = decoding->stored;
    if (stored >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
        stored -= 3;
        std::memmove(line, line + 3, stored + 1);
    }
    decoding->name_size = stored;
    judgement_start(&decoding->judgement);
    judge_name_line(&decoding->judgement, line, stored);
}

void start(Decoding* decoding, int stage) {
    input_start(&decoding->in);
    block_output_start(&decoding->out);
    decoding->stage = stage;
    decoding->stored = 0;
    decoding->name_line[0] = '\0';
    decoding->name_size = 0;
    std::memset(decoding->piece, 0, sizeof decoding->piece);
}

}  // namespace

void decoding_start(Decoding* decoding) { start(decoding, READING_NAME_LINE); }

void decoding_start_at_data(Decoding* decoding) {
    start(decoding, TAKING_LINES);
    judgement_start(&decoding->judgement);
    note_line_ended(&decoding->judgement);
}

// Everything it calls is inlined into it, and it into the loop of whoever
// carries out its requests where the build optimises at link time: see
// HACKING.md, on speed. Each request's read or write is then made from the
// loop's own frame.
[[gnu::flatten]] DecodingRequest decoding_next(Decoding* decoding) {
    BlockOutput* out = &decoding->out;
    if (block_output_waits(out)) return DecodingRequest{DecodingStep::Write, block_output_hand_over(out), OUTPUT_BLOCK};
    block_output_keep_room(out);
    switch (decoding->stage) {
        case READING_NAME_LINE:
            if (!read_piece(&decoding->in, decoding->name_line, &decoding->stored)) return read_request(decoding);
            take_name_line(decoding);
            decoding->stage = TAKING_LINES;
            return DecodingRequest{DecodingStep::NameLine, nullptr, 0};
        case TAKING_LINES:
        case READING_PIECE: {
            Stop stop = decode_lines(decoding);
            if (stop == Stop::WantsBlock) return read_request(decoding);
            if (stop == Stop::BlockWaits)
                return DecodingRequest{DecodingStep::Write, block_output_hand_over(out), OUTPUT_BLOCK};
        }
            [[fallthrough]];
        case HANDING_OVER_REST: {
            decoding->stage = ENDED;
            unsigned char* rest = nullptr;
            std::size_t size = block_output_hand_over_rest(out, &rest);
            if (size > 0) return DecodingRequest{DecodingStep::Write, rest, size};
        }
            [[fallthrough]];
        default:
            return DecodingRequest{DecodingStep::End, nullptr, 0};
    }
}
