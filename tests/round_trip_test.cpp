// Round trips: a small encoder makes well-formed encoded text from bytes,
// and decoding it must give the bytes back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decode_helpers.h"

namespace {

constexpr std::size_t LINE_LENGTH = 64;
constexpr std::size_t LONGEST_RUN = 78;  // the count "~"

char character(unsigned value) { return static_cast<char>('0' + value); }

// Encodes `payload` as data lines of whole tokens, at most LINE_LENGTH
// characters each. Zero runs of two or more become "~" tokens. A last group
// short of three bytes is filled with zero bytes; `padding` tells how many.
std::string encode(const std::string& payload, const std::string& line_end, std::size_t* padding) {
    std::string text, line;
    auto add = [&](const std::string& token) {
        if (line.size() + token.size() > LINE_LENGTH) {
            text += line + line_end;
            line.clear();
        }
        line += token;
    };
    *padding = 0;
    for (std::size_t i = 0; i < payload.size();) {
        std::size_t run = 0;
        while (i + run < payload.size() && payload[i + run] == '\0' && run < LONGEST_RUN) ++run;
        if (run >= 2) {
            add(std::string{'~', character(static_cast<unsigned>(run))});
            i += run;
            continue;
        }
        unsigned char b[3] = {0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k) {
            if (i < payload.size())
                b[k] = static_cast<unsigned char>(payload[i++]);
            else
                ++*padding;
        }
        add({character(b[0] >> 2), character((b[0] & 3) << 4 | b[1] >> 4), character((b[1] & 15) << 2 | b[2] >> 6),
             character(b[2] & 63)});
    }
    if (!line.empty()) text += line + line_end;
    return text;
}

std::string random_bytes(std::size_t size, bool zero_rich, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < size) {
        if (zero_rich && random() % 4 == 0)
            bytes.append(std::min<std::size_t>(random() % 300 + 1, size - bytes.size()), '\0');
        else
            bytes += static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

struct Payload {
    const char* name;
    std::string bytes;
};

struct Framing {
    const char* name;
    std::string line_end;
    std::string trailer;
};

const Payload payloads[] = {
    {"empty", ""},
    {"random", random_bytes(30000, false, 1)},
    {"zero_rich", random_bytes(30000, true, 2)},
    {"uneven_tail", random_bytes(10001, true, 3)},
    {"all_zero", std::string(5000, '\0')},
};

const Framing framings[] = {
    {"lf", "\n", ""},
    {"crlf", "\r\n", ""},
    {"crlf_then_1a", "\r\n", "\x1a\x1a\x1a"},
    {"lf_then_1a_and_junk", "\n",
     "\x1a"
     "B6TQ\n"},
};

void PrintTo(const Payload& p, std::ostream* os) { *os << p.name; }
void PrintTo(const Framing& f, std::ostream* os) { *os << f.name; }

class RoundTrip : public testing::TestWithParam<std::tuple<Payload, Framing>> {};

TEST_P(RoundTrip, GivesTheBytesBack) {
    const auto& [payload, framing] = GetParam();
    std::size_t padding;
    std::string text = encode(payload.bytes, framing.line_end, &padding);
    EXPECT_EQ(decoded(text + framing.trailer), payload.bytes + std::string(padding, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Payloads, RoundTrip,
                         testing::Combine(testing::ValuesIn(payloads), testing::ValuesIn(framings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
