// quelp's run as its callers drive it, request by request (cli/driver.h):
// the page's way and the program's alike. A write that fails ends the run
// there with status 1, and a failed read is told once the output is
// closed; nothing is asked after either. The run ends through
// process_exit, which this test defines to unwind back to it, as the
// page's does to its worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/driver.h"
#include "encode_helpers.h"
#include "model.h"
#include "payload.h"
#include "scratch.h"

namespace {

struct RunEnded {
    int status;
};

// What a run asked for and was given, and how it ended.
struct Driven {
    int status = -1;
    std::string written;
    std::vector<std::size_t> writes;
    std::size_t asked_after_failure = 0;  // requests after a failed write, or reads after a failed read: none is right
};

// Runs `quelp IN.TXT OUT.BIN` in a scratch folder, where IN.TXT holds
// `text`, answering its requests from memory: each read brings at most
// `read_size` bytes; the write numbered `failing_write` (from 0) is not
// kept, and the read after `failing_read` bytes fails.
Driven drive(const std::string& text, std::size_t read_size, std::size_t failing_write = SIZE_MAX,
             std::size_t failing_read = SIZE_MAX) {
    ScratchDir dir;
    write_file(dir.path / "in.txt", text);
    std::string program = "quelp", input = (dir.path / "in.txt").string(), output = (dir.path / "out.bin").string();
    char* argv[] = {program.data(), input.data(), output.data(), nullptr};
    Driven driven;
    std::size_t delivered = 0;
    bool write_failed = false, read_failed = false;
    try {
        quelp_start(3, argv);
        for (;;) {
            DecodingRequest request = quelp_next();
            if (write_failed || (read_failed && request.step == DecodingStep::Read)) ++driven.asked_after_failure;
            if (request.step == DecodingStep::Write) {
                bool kept = driven.writes.size() != failing_write;
                driven.writes.push_back(request.size);
                if (kept) driven.written.append(reinterpret_cast<const char*>(request.bytes), request.size);
                write_failed = write_failed || !kept;
                quelp_wrote(kept);
                continue;
            }
            if (delivered >= failing_read) {
                read_failed = true;
                quelp_got(-1);
                continue;
            }
            std::size_t size = std::min({read_size, request.size, text.size() - delivered, failing_read - delivered});
            std::copy_n(text.data() + delivered, size, request.bytes);
            delivered += size;
            quelp_got(static_cast<long>(size));
        }
    } catch (const RunEnded& ended) {
        driven.status = ended.status;
    }
    return driven;
}

struct RunCase {
    const char* name;
    std::size_t read_size;
    std::size_t failing_write;
    std::size_t failing_read;
    int status;
    std::size_t bytes_kept;  // of the decoded bytes, or SIZE_MAX for all of them
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const RunCase run_cases[] = {
    {"whole_blocks", 512, SIZE_MAX, SIZE_MAX, 0, SIZE_MAX},
    {"short_reads", 37, SIZE_MAX, SIZE_MAX, 0, SIZE_MAX},
    {"single_bytes", 1, SIZE_MAX, SIZE_MAX, 0, SIZE_MAX},
    {"first_write_fails", 512, 0, SIZE_MAX, 1, 0},
    {"a_middle_write_fails", 100, 5, SIZE_MAX, 1, 5 * 512},
    {"the_last_write_fails", 512, 23, SIZE_MAX, 1, 23 * 512},
    {"read_fails_in_the_name_line", 3, SIZE_MAX, 2, 1, 0},
    {"read_fails_in_the_data", 512, SIZE_MAX, 4096, 1, SIZE_MAX - 1},
};

class QuelpRun : public testing::TestWithParam<RunCase> {};

TEST_P(QuelpRun, EndsAsTheProgramDoes) {
    const RunCase& c = GetParam();
    // 24 blocks of output, the last one short.
    std::string text = "out.bin\r\n" + encoding::encode_as_file(random_payload(9, 23 * 512 + 100, 3), 76, true).text;
    std::string wanted = model::decode(text, 1);
    ASSERT_EQ((wanted.size() + 511) / 512, 24u);
    if (c.failing_read != SIZE_MAX) {
        ASSERT_LT(c.failing_read, text.size());
    }
    Driven driven = drive(text, c.read_size, c.failing_write, c.failing_read);
    EXPECT_EQ(driven.status, c.status);
    EXPECT_EQ(driven.asked_after_failure, 0u);
    if (c.bytes_kept == SIZE_MAX - 1)  // what the reads before the failure brought
        EXPECT_EQ(driven.written, model::decode(text.substr(0, c.failing_read), 1));
    else
        EXPECT_EQ(driven.written, wanted.substr(0, std::min(c.bytes_kept, wanted.size())));
    for (std::size_t i = 0; i + 1 < driven.writes.size(); ++i) EXPECT_EQ(driven.writes[i], 512u) << "write " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuelpRun, testing::ValuesIn(run_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

void process_exit(int status) { throw RunEnded{status}; }
