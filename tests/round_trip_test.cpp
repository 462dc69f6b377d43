// Round trips: quelp-encode's core makes encoded text from bytes, and
// decoding it, however the text is ended, must give the bytes back and the
// zero bytes the encoder announced.
#include <gtest/gtest.h>

#include <string>

#include "decode_helpers.h"
#include "encode_helpers.h"
#include "payload.h"
#include "same_bytes.h"

namespace {

struct Payload {
    const char* name;
    std::string bytes;
};

// The test compares `line_end` with CR LF and takes anything else as LF; `trailer` goes after the
// encoded text as it stands.
struct Framing {
    const char* name;
    std::string line_end;
    std::string trailer;
};

const Payload payloads[] = {
    {"empty", ""},
    {"random", random_payload(1, 30000, 1)},
    {"zero_rich", random_payload(2, 30000, 25)},
    {"uneven_tail", random_payload(3, 10001, 25)},
    {"all_zero", std::string(5000, '\0')},
};

// The last trailer is two literals because a hex escape takes every hex digit after it: written as
// one, the B and 6 of "B6TQ" would join the 0x1A.
const Framing framings[] = {
    {"lf", "\n", ""},
    {"crlf", "\r\n", ""},
    {"crlf_then_1a", "\r\n", "\x1a\x1a\x1a"},
    {"lf_then_1a_and_junk", "\n",
     "\x1a"
     "B6TQ\n"},
};

// GoogleTest finds these by the argument's namespace, so a failure shows the case's name, not up
// to 30000 raw bytes.
void PrintTo(const Payload& p, std::ostream* os) { *os << p.name; }
void PrintTo(const Framing& f, std::ostream* os) { *os << f.name; }

class RoundTrip : public testing::TestWithParam<std::tuple<Payload, Framing>> {};

TEST_P(RoundTrip, GivesTheBytesBack) {
    const auto& [payload, framing] = GetParam();
    encoding::Encoded encoded = encoding::encode_as_file(payload.bytes, 64, framing.line_end == "\r\n");
    // With a padding of 2, say, the payload and two zero bytes are wanted, so a wrong count fails
    // too.
    std::string wanted = payload.bytes + std::string(static_cast<std::size_t>(encoded.padding), '\0');
    EXPECT_TRUE(same_bytes(wanted, decoded(encoded.text + framing.trailer)));
}

// Five payloads by four framings make 20 tests, named like "empty_lf"; names must stay unique, in
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Payloads, RoundTrip,
                         testing::Combine(testing::ValuesIn(payloads), testing::ValuesIn(framings)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
