// Fuzzes the repair through the sequence quelp-encode --repair runs:
// arbitrary bytes are a damaged text, read as a file and as a stream, in
// blocks of any size. Either both find the same fault at the same line,
// the file having written nothing, or both write the same text, which has
// the shape an encoder writes, after a name line, and which a second
// repair passes through unchanged (where it could not be quoted-printable).
//
// The first byte chooses the width, the line end and the block size; the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decode/judgement.h"
#include "encode_helpers.h"

namespace {

// The text after its name line.
std::string data_of(const std::string& text) {
    std::size_t lf = text.find('\n');
    if (lf == std::string::npos) std::abort();
    return text.substr(lf + 1);
}

bool is_value_char(char c) { return c >= '0' && c <= 'o'; }

// What is wrong with the shape of a repaired text's data lines, or "" if
// nothing: every line ends as asked and holds one to `width` characters of
// whole tokens, groups of "0" to "o", and zero runs whose count, which the
// repair keeps as the text has it, is "0" to "o" or "~".
std::string shape_fault(const std::string& data, unsigned width, bool crlf) {
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t lf = data.find('\n', at);
        if (lf == std::string::npos) return "a last line without its end";
        std::size_t end = crlf ? lf - 1 : lf;
        if (crlf && (lf == at || data[end] != '\r')) return "an LF without its CR";
        if (end == at || end - at > width) return "a line of " + std::to_string(end - at) + " characters";
        for (std::size_t p = at; p < end;) {
            bool run = data[p] == '~';
            std::size_t size = run ? 2 : 4;
            if (p + size > end) return "a token cut at a line's end";
            for (std::size_t k = p + 1; k < p + size; ++k)
                if (!is_value_char(data[k]) && !(run && data[k] == '~')) return "a character astray";
            if (!run && !is_value_char(data[p])) return "a character astray";
            p += size;
        }
        at = lf + 1;
    }
    return "";
}

// Whether a name line is read back as one: no mail header's, no quote, no
// byte order mark or other byte than printable ASCII, none of which a
// second repair would take as the name.
bool name_reads_back(const std::string& text) {
    std::string name = text.substr(0, text.find_first_of("\r\n"));
    for (char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    if (name.compare(0, 1, ">") == 0 || is_mail_header(name.data(), name.size())) return false;
    return binary_signature(reinterpret_cast<const unsigned char*>(text.data()), text.size()) == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    RepairChoices choices;
    choices.width = SHORTEST_WIDTH + data[0] % (LONGEST_WIDTH - SHORTEST_WIDTH + 1);
    choices.crlf = data[0] & 0x80;
    std::size_t block = SMALLEST_REPAIR_BLOCK + data[0] % 61;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    encoding::Repaired file = encoding::repair_in_memory(text, choices, true, block);
    encoding::Repaired stream = encoding::repair_in_memory(text, choices, false, block);
    encoding::Repaired whole = encoding::repair_in_memory(text, choices, true);
    if (!file.room_kept || !stream.room_kept) std::abort();
    if (file.fault != stream.fault || file.fault_line != stream.fault_line || file.fault != whole.fault) std::abort();
    if (file.fault != RepairFault::None) {
        if (!file.text.empty()) std::abort();
        return 0;
    }
    if (file.text != stream.text || file.text != whole.text) std::abort();
    if (!shape_fault(data_of(file.text), choices.width, choices.crlf).empty()) std::abort();
    if (!name_reads_back(file.text)) return 0;
    // A text whose every "=" is one quoted-printable may write reads as
    // quoted-printable again, or as one that can't be told; any other
    // passes through.
    encoding::Repaired again = encoding::repair_in_memory(file.text, choices, true);
    if (again.fault == RepairFault::QuotedPrintableUnsure) return 0;
    if (again.fault != RepairFault::None) std::abort();
    if (again.mended[MENDED_QUOTED_PRINTABLE]) return 0;
    if (again.text != file.text) std::abort();
    for (bool mended : again.mended)
        if (mended) std::abort();
    return 0;
}
