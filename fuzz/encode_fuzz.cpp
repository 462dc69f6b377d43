// Fuzzes the encoder through the sequence quelp-encode runs: arbitrary
// bytes are encoded, the plain model decodes the text, and the bytes must
// come back, followed by exactly the zero bytes the encoder announced.
// Read as a file, the encoder must announce no more than the fewest that
// any encoding must add; read as a stream, it may announce more only when
// the stream outgrew what it holds back. The text must have the shape asked
// for. Asked for an exact end, it stops where it can't reach one, and
// writes nothing if it knew before writing.
//
// The first two bytes choose the width, the line end, the way of reading,
// the block and piece sizes and whether the end must be exact; the rest is
// the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "encode_helpers.h"
#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    EncodingChoices choices;
    choices.width = SHORTEST_WIDTH + data[0] % (LONGEST_WIDTH - SHORTEST_WIDTH + 1);
    choices.crlf = data[1] & 1;
    bool as_stream = data[1] & 2;
    choices.block = (data[1] >> 3) + 1u;          // 1 to 32
    choices.piece = data[0] % choices.block + 1;  // 1 to the block
    choices.exact = data[1] & 4;
    unsigned width = choices.width;
    bool crlf = choices.crlf;
    std::size_t block = choices.block;
    std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);

    encoding::Encoded encoded = encoding::encode_in_memory(payload, choices, !as_stream);
    if (!encoded.room_kept) std::abort();
    int fewest = encoding::fewest_added_zeros(payload);
    bool all_held = !as_stream || payload.size() < 2 * block;
    if (encoded.whole != all_held) std::abort();
    if (encoded.padding < fewest || (all_held && encoded.padding != fewest)) std::abort();
    // Held back for an end that can't be exact: no text at all where every
    // byte was planned, and never an exact end refused.
    if (encoded.stopped) {
        if (!choices.exact || encoded.padding == 0) std::abort();
        if (all_held && !encoded.text.empty()) std::abort();
        return 0;
    }
    if (choices.exact && encoded.padding > 0) std::abort();
    if (!encoding::shape_fault(encoded.text, width, crlf).empty()) std::abort();
    std::string decoded =
        model::decode(reinterpret_cast<const std::uint8_t*>(encoded.text.data()), encoded.text.size());
    if (decoded != payload + std::string(static_cast<std::size_t>(encoded.padding), '\0')) std::abort();
    return 0;
}
