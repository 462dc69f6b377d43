// The judgement of a text, as the decoder notes it: one table of damages,
// each made from a text the encoder wrote, and the well-formed texts that
// must show none.
#include "decode/judgement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decode/decoding.h"
#include "support/damage.h"
#include "support/decode_helpers.h"
#include "support/encode_helpers.h"
#include "support/payload.h"

namespace {

// What the decoder judges of `text`, read from its start as quelp reads
// it: the name line, then every data line.
Judgement judged(const std::string& text) {
    std::FILE* input = std::tmpfile();
    std::FILE* output = std::tmpfile();
    if (!input || !output || pwrite(fileno(input), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        std::abort();
    auto decoding = std::make_unique<Decoding>();
    decoding_start(decoding.get());
    carry_decoding_between(decoding.get(), fileno(input), fileno(output));
    Judgement judgement = decoding->judgement;
    std::fclose(input);
    std::fclose(output);
    return judgement;
}

// A text as the encoder writes it, of a payload with runs of zero bytes,
// which put zero runs of two characters among the groups.
std::string encoded(unsigned width, bool crlf, std::size_t size = 3000) {
    std::string payload = random_payload(7, size, 5);
    return std::string("prog.exe") + (crlf ? "\r\n" : "\n") + encoding::encode_as_file(payload, width, crlf).text;
}

std::string described(const Judgement& judgement) {
    char sentence[1024];
    describe_damage(&judgement, sentence, sizeof sentence);
    return sentence;
}

struct DamageCase {
    const char* name;
    std::function<std::string()> text;
    std::vector<DamageKind> named;  // the kinds the warning names, in order
    bool mendable;
    const char* words;  // the start of what is said of it
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const std::string TEXT = encoded(76, false);

const DamageCase DAMAGE_CASES[] = {
    {"rewrapped_at_60", [] { return damage::rewrapped(TEXT, 60); }, {DAMAGE_BROKEN_TOKENS}, true, ""},
    {"lines_joined", [] { return damage::joined_in_pairs(TEXT); }, {DAMAGE_LONG_LINES}, true, ""},
    {"blanks_at_ends", [] { return damage::with_blanks_at_ends(TEXT); }, {DAMAGE_BLANKS_AT_END}, true, "all its "},
    {"a_tab_at_ends", [] { return damage::with_blanks_at_ends(TEXT, "\t"); }, {DAMAGE_BLANKS_AT_END}, true, ""},
    {"quoted", [] { return damage::quoted(TEXT); }, {DAMAGE_QUOTED}, true, "all its lines begin with \"> \""},
    {"in_a_mail",
     [] { return damage::in_a_mail(TEXT); },
     {DAMAGE_MAIL_HEADER},
     true,
     "its first line is a mail header"},
    {"cr_only", [] { return damage::with_cr_only(TEXT); }, {DAMAGE_CR_ONLY}, true, "its lines end in CR alone"},
    {"utf16_le", [] { return damage::in_utf16(TEXT, true); }, {DAMAGE_UTF16}, true, "it is UTF-16 text"},
    {"utf16_be", [] { return damage::in_utf16(TEXT, false); }, {DAMAGE_UTF16}, true, "it is UTF-16 text"},
    {"utf16_without_a_mark", [] { return damage::in_utf16(TEXT, true).substr(2); }, {DAMAGE_UTF16}, true, ""},
    {"quoted_printable",
     [] { return damage::in_quoted_printable(TEXT); },
     {DAMAGE_QUOTED_PRINTABLE},
     true,
     "it is quoted-printable, as mail sends it"},
    {"gzip",
     [] { return std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10) + TEXT; },
     {DAMAGE_BINARY},
     false,
     "it is a gzip file, not an encoded text"},
    {"zero_bytes",
     [] { return TEXT.substr(0, 200) + std::string(1, '\0') + TEXT.substr(200); },
     {DAMAGE_ZERO_BYTES},
     false,
     "1 of its "},
    {"characters_changed",
     [] {
         std::string text = TEXT;
         text[text.size() - 10] = 'z';
         return text;
     },
     {DAMAGE_STRANGE_CHARS},
     false,
     ""},
    {"characters_changed_in_lines_joined",
     [] {
         std::string text = damage::joined_in_pairs(TEXT);
         text[text.find('\n') + 5] = '!';
         return text;
     },
     {DAMAGE_LONG_LINES, DAMAGE_STRANGE_CHARS},
     false,
     ""},
    // A first line longer than a piece ends as data, as the DOS program
    // took it; no repair gives a name line back from that.
    {"name_line_too_long", [] { return std::string(120, 'n') + "\n"; }, {DAMAGE_BROKEN_TOKENS}, false, ""},
    {"mail_with_a_long_first_header",
     [] {
         return "Received: from a.example (a.example [192.0.2.1]) by mx.example with ESMTPS id 0123456789abcdef for "
                "<b@x.example>\n\n" +
                TEXT;
     },
     {DAMAGE_MAIL_HEADER},
     true,
     "its first line is a mail header"},
    {"prose_below_the_data",
     [] { return TEXT + "\nThanks, and see you soon.\n"; },
     {DAMAGE_BROKEN_TOKENS, DAMAGE_STRANGE_CHARS},
     false,
     ""},
};

class Damages : public testing::TestWithParam<DamageCase> {};

TEST_P(Damages, AreNamedAndSaidWhetherTheyCanBeMended) {
    const DamageCase& c = GetParam();
    Judgement judgement = judged(c.text());
    std::vector<DamageKind> named;
    for (int kind = 0; kind < DAMAGE_KINDS; ++kind)
        if (damage_named(&judgement) & 1u << kind) named.push_back(static_cast<DamageKind>(kind));
    EXPECT_TRUE(judgement_found_damage(&judgement));
    EXPECT_EQ(named, c.named) << described(judgement);
    EXPECT_EQ(damage_is_mendable(&judgement), c.mendable) << described(judgement);
    EXPECT_EQ(described(judgement).rfind(c.words, 0), 0u) << described(judgement);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Damages, testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// Every width the encoder writes, with either line end, and the endings a
// text may have as DOS tools and editors left it: nothing to say.
TEST(WellFormedTexts, ShowNoDamage) {
    for (unsigned width = 4; width <= 98; ++width) {
        for (bool crlf : {false, true}) {
            std::string text = encoded(width, crlf, 600);
            std::string eol = crlf ? "\r\n" : "\n";
            std::string without_last_lf = text.substr(0, text.size() - eol.size());
            for (const std::string& form : {text, text + "\x1A", text + std::string(40, '\x1A') + "anything",
                                            text + eol + eol, without_last_lf, "\xEF\xBB\xBF" + text}) {
                Judgement judgement = judged(form);
                ASSERT_FALSE(judgement_found_damage(&judgement))
                    << "width " << width << (crlf ? " CR LF: " : " LF: ") << described(judgement);
            }
        }
    }
    // An empty file's text, padded to a record with 0x1A as DOS tools did,
    // and no text at all.
    for (const std::string& text : {std::string("empty.bin\r\n") + std::string(117, '\x1A'), std::string()}) {
        Judgement judgement = judged(text);
        EXPECT_FALSE(judgement_found_damage(&judgement)) << described(judgement);
    }
}

// A rare line of an encoded text may end in "=" and hold "=3D" by chance:
// that is not quoted-printable.
TEST(WellFormedTexts, AreNotTakenForQuotedPrintable) {
    std::string text = "prog.exe\n";
    for (int i = 0; i < 8; ++i) text += "B6TQ=x00B6TQ000=\n";
    text += "B6TQ=3DAB6TQ000=\n=3D0B6TQ=3DA=\n";
    Judgement judgement = judged(text);
    EXPECT_FALSE(damage_seen(&judgement, DAMAGE_QUOTED_PRINTABLE)) << described(judgement);
}

struct StartCase {
    const char* name;
    std::string bytes;
    bool encoded;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase START_CASES[] = {
    {"an_encoded_text", "prog.exe\r\nB6TQ~5oooo\r\nB6TQ\r\n", true},
    {"with_lf_and_a_byte_order_mark", "\xEF\xBB\xBFprog.exe\nB6TQ\n", true},
    {"cut_short_in_its_first_data_line", "prog.exe\nB6TQB6", false},
    {"a_first_data_line_of_strange_characters", "prog.exe\nB6TQzzzz\n", false},
    {"prose", "Dear Bob,\nhere is the file.\n", false},
    {"a_name_line_alone", "prog.exe\n", false},
    {"a_program", std::string("MZ\x90\x00\x03\x00\n\x00\x00", 9), false},
    {"a_first_data_line_too_long", "prog.exe\n" + std::string(100, '0') + "\n", false},
};

class FileStarts : public testing::TestWithParam<StartCase> {};

TEST_P(FileStarts, LookEncodedOnlyWhenTheyAre) {
    const StartCase& c = GetParam();
    EXPECT_EQ(looks_like_encoded_text(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.encoded);
}

INSTANTIATE_TEST_SUITE_P(Starts, FileStarts, testing::ValuesIn(START_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MailHeaders, AreKnownByTheirFields) {
    for (const char* line : {"From: Alice <alice@example.com>", "From alice@example.com Mon Jan  4 07:24:02 2027",
                             "Received: from mail.example.com", "subject: the file", "X-Mailer: mutt", "Date:"})
        EXPECT_TRUE(is_mail_header(line, std::strlen(line))) << line;
    for (const char* line : {"prog.exe", "From:x.bin", "notes: to read", "Fromage.txt", "X-:", ""})
        EXPECT_FALSE(is_mail_header(line, std::strlen(line))) << line;
}

}  // namespace
