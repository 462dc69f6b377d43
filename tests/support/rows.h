// The rows of the end-to-end tables: a run as the harness takes it, and
// what the run must end with. Each table's test checks its rows with
// check_row.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "run_program.h"
#include "same_bytes.h"

struct Row {
    const char* name = "";
    Run run{};
    // Standard output and error. Messages are given as the program writes
    // them on POSIX systems (see as_written).
    std::string out{}, err{};
    int status = 0;
    Folder left{};
    bool out_is_bytes = false;  // standard output is data, the same bytes on every system
    // Standard output is compared as this function shows it, such as
    // encoded text as the bytes it stands for, rather than byte for byte.
    std::string (*out_seen_as)(const std::string&) = nullptr;
    const char* posix_only = nullptr;    // why the row can't exist for a Windows build
    const char* windows_only = nullptr;  // why the row is a rule of the Windows build alone
    const char* root_only = nullptr;     // why the row needs root, and is skipped for anyone else
};

// Why the row can't run here, or null where it runs: on this system, or as
// the user the tests run as.
inline const char* why_skipped_here(const Row& row) {
    if (testing_windows_build() && row.posix_only) return row.posix_only;
    if (!testing_windows_build() && row.windows_only) return row.windows_only;
    if (row.root_only && geteuid() != 0) return row.root_only;
    return nullptr;
}

// Names the row in test output instead of dumping its bytes, with the
// reason it is skipped where it is: CTest shows it in the test's name, so
// that its list of skipped tests says why.
inline void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
    if (const char* why = why_skipped_here(row)) *os << " (skipped here: " << why << ")";
}

// The test name of a row, for INSTANTIATE_TEST_SUITE_P.
inline std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.name; }

// Skips the row where it can't exist; otherwise runs it, as `program` if
// one is named (a program built with the one under test), and compares
// what the run ended with with what the row expects.
inline void check_row(const Row& row, const std::string& program = "") {
    if (const char* why = why_skipped_here(row)) GTEST_SKIP() << why;
    Run run = row.run;
    if (!program.empty()) {
        run.program = program;
        run.program_is_built = true;
    }
    // Wine runs only as the owner of its prefix: a Windows build is run as
    // the user that runs the tests.
    if (testing_windows_build()) run.unprivileged = false;
    Outcome outcome = run_program(run);
    EXPECT_EQ(outcome.harness_failure, "") << "the harness failed, apart from the program";
    std::string out = row.out_seen_as ? row.out_seen_as(outcome.out) : outcome.out;
    if (row.out_is_bytes || row.out_seen_as)
        EXPECT_TRUE(same_bytes(row.out, out));
    else
        EXPECT_EQ(out, as_written(row.out));
    EXPECT_EQ(outcome.err, as_written(row.err));
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_TRUE(same_files(row.left, outcome.left));
}
