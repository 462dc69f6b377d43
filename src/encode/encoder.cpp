// The choice of tokens (see planner.h for the argument its choices rest on).
#include "encode/encoder.h"

#include <cstring>

// The inner loops' steps for this core's CPU family, which the build
// names (encode/group_chars.h).
#include QUELP_ENCODER_STEPS

namespace {

// Zeros placed in the group in progress, at most this many at a time.
const unsigned char NO_BYTES[4] = {0, 0, 0, 0};

void put_groups(Encoder* encoder, const unsigned char* bytes, std::size_t groups) {
    Layout* layout = &encoder->layout;
    while (groups > 0) {
        std::size_t now = layout_room(layout, 4, groups);
        put_group_chars(bytes, now, layout->text + layout->count);
        bytes += 3 * now;
        layout_added(layout, 4 * now);
        groups -= now;
    }
}

// Puts bytes into groups, completing the group in progress first.
void put_bytes(Encoder* encoder, const unsigned char* bytes, std::size_t size) {
    if (encoder->pending > 0) {
        std::size_t owed = 3 - encoder->pending;
        std::size_t now = size < owed ? size : owed;
        std::memcpy(encoder->group + encoder->pending, bytes, now);
        encoder->pending += static_cast<unsigned>(now);
        bytes += now;
        size -= now;
        if (encoder->pending < 3) return;
        put_groups(encoder, encoder->group, 1);
        encoder->pending = 0;
    }
    std::size_t whole = size / 3;
    put_groups(encoder, bytes, whole);
    std::memcpy(encoder->group, bytes + 3 * whole, size % 3);
    encoder->pending = static_cast<unsigned>(size % 3);
}

void put_run_tokens(Encoder* encoder, std::uint64_t zeros) {
    while (zeros > 0) {
        unsigned count = zeros < LONGEST_RUN ? static_cast<unsigned>(zeros) : LONGEST_RUN;
        const char token[2] = {ZERO_RUN_MARK, static_cast<char>(FIRST_VALUE_CHAR + count)};
        layout_token(&encoder->layout, token, 2);
        zeros -= count;
    }
}

// Characters, in thirds, that absorbing `zeros` into runs adds: two
// characters per run token, less four for every three bytes kept out of
// groups.
long long cost_in_thirds(std::uint64_t zeros) {
    std::uint64_t tokens = (zeros + LONGEST_RUN - 1) / LONGEST_RUN;
    return 6 * static_cast<long long>(tokens) - 4 * static_cast<long long>(zeros);
}

// Places the zeros of the run that just ended. All but the last two or
// fewer go into runs; those few go into runs or groups, whichever is
// shorter among the choices that keep an exact end (or the planned one)
// within reach.
void place_run(Encoder* encoder) {
    encoder->in_run = false;
    std::uint64_t zeros = encoder->zeros;
    encoder->zeros = 0;
    if (zeros == 0) return;
    Residues allowed = encoder->plan ? plan_allowed_after(encoder->plan, encoder->run_at) : EVERY_RESIDUE;
    bool found = false;
    std::uint64_t best = 0;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (std::uint64_t kept = 0; kept < 3 && kept <= zeros; ++kept) {
            std::uint64_t absorbed = zeros - kept;
            if (!(allowed & 1u << (encoder->residue + absorbed) % 3)) continue;
            if (!found || cost_in_thirds(absorbed) < cost_in_thirds(best)) best = absorbed;
            found = true;
        }
        // A plan that does not fit this input (it changed while read):
        // choose freely.
        allowed = EVERY_RESIDUE;
    }
    put_run_tokens(encoder, best);
    encoder->residue = static_cast<unsigned>((encoder->residue + best) % 3);
    put_bytes(encoder, NO_BYTES, static_cast<std::size_t>(zeros - best));
}

// Takes `size` zero bytes that begin at `offset` and continue the run in
// progress, if any.
void take_zeros(Encoder* encoder, std::uint64_t offset, std::size_t size) {
    if (!encoder->in_run) {
        encoder->in_run = true;
        encoder->run_at = offset;
        encoder->fill = (3 - encoder->pending) % 3;
    }
    std::size_t owed = size < encoder->fill ? size : encoder->fill;
    put_bytes(encoder, NO_BYTES, owed);
    encoder->fill -= static_cast<unsigned>(owed);
    encoder->zeros += size - owed;
    // Whole runs of LONGEST_RUN go out at once, keeping enough back that
    // the choice at the run's end is the same as if they had waited.
    while (encoder->zeros >= 2 * LONGEST_RUN + 2) {
        put_run_tokens(encoder, LONGEST_RUN);
        encoder->zeros -= LONGEST_RUN;
    }
}

// The end of the zero bytes that begin at `i`.
std::size_t zeros_from(const unsigned char* bytes, std::size_t i, std::size_t size) {
    std::uint64_t word;
    while (i + 8 <= size && (std::memcpy(&word, bytes + i, 8), word == 0)) i += 8;
    while (i < size && bytes[i] == 0) ++i;
    return i;
}

}  // namespace

void encoder_start(Encoder* encoder, char* text, unsigned width, bool crlf) {
    layout_start(&encoder->layout, text, width, crlf);
    encoder->position = 0;
    encoder->residue = 0;
    encoder->pending = 0;
    encoder->in_run = false;
    encoder->run_at = 0;
    encoder->fill = 0;
    encoder->zeros = 0;
    encoder->plan = nullptr;
}

void encoder_follow(Encoder* encoder, const Plan* plan) { encoder->plan = plan; }

void encode(Encoder* encoder, const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] == 0) {
            std::size_t end = zeros_from(bytes, i, size);
            take_zeros(encoder, encoder->position + i, end - i);
            if (end < size) place_run(encoder);
            i = end;
        } else {
            std::size_t end = next_zero(bytes, i, size);
            if (encoder->in_run) place_run(encoder);
            put_bytes(encoder, bytes + i, end - i);
            i = end;
        }
    }
    encoder->position += size;
}

std::uint64_t encoder_shown(const Encoder* encoder) { return encoder->position - encoder->pending - encoder->zeros; }

void encoder_settle(Encoder* encoder) {
    if (encoder->in_run) place_run(encoder);
}

int encoder_finish(Encoder* encoder) {
    encoder_settle(encoder);
    int padding = encoder->pending > 0 ? static_cast<int>(3 - encoder->pending) : 0;
    if (padding > 0) put_bytes(encoder, NO_BYTES, static_cast<std::size_t>(padding));
    layout_finish(&encoder->layout);
    return padding;
}
