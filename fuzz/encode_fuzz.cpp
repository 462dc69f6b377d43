// Fuzzes the encoder: arbitrary bytes are encoded, the plain model decodes
// the text, and the bytes must come back, followed by exactly the zero
// bytes the encoder announced. Read as a file, the encoder must announce
// no more than the fewest that any encoding must add; read as a stream, it
// may announce more only when the stream outgrew what it holds back. The
// text must have the shape asked for.
//
// The first two bytes choose the width, the line end, the way of reading
// and the block sizes; the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/encode_helpers.h"
#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    unsigned width = SHORTEST_WIDTH + data[0] % (LONGEST_WIDTH - SHORTEST_WIDTH + 1);
    bool crlf = data[1] & 1;
    bool as_stream = data[1] & 2;
    std::size_t block = (data[1] >> 2) + 1u;  // 1 to 64
    std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);

    encoding::Encoded encoded = as_stream ? encoding::encode_as_stream(payload, width, crlf, block)
                                          : encoding::encode_as_file(payload, width, crlf, block, block * 3 + 1);
    if (!encoded.room_kept) std::abort();
    if (!encoding::shape_fault(encoded.text, width, crlf).empty()) std::abort();
    std::string decoded =
        model::decode(reinterpret_cast<const std::uint8_t*>(encoded.text.data()), encoded.text.size());
    if (decoded != payload + std::string(static_cast<std::size_t>(encoded.padding), '\0')) std::abort();
    int fewest = encoding::fewest_added_zeros(payload);
    bool all_held = !as_stream || payload.size() < 2 * block;
    if (encoded.padding < fewest || (all_held && encoded.padding != fewest)) std::abort();
    return 0;
}
