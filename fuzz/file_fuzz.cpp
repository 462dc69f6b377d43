// Fuzz target: the whole decoding path as a run takes it, through named
// files: quelp's own driver (run_quelp) runs `quelp in.txt out.bin`, and
// the output must be what the plain model gives for the lines after the
// name line, with the run ending in status 0. The run ends, as every run
// does, in process_exit, which here unwinds back to the fuzzer, as the
// page's does to its worker.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/driver.h"
#include "model.h"
#include "platform/platform.h"

namespace {

// How a run ended: thrown by process_exit, caught where the run began.
struct RunEnded {
    int status = -1;
};

// Descriptors a run may leave open (the driver leaves the input to the
// system to close), which the fuzzer closes after it: each run would
// otherwise hold one more.
constexpr int DESCRIPTORS_LOOKED_AT = 64;

// Runs quelp's driver with these arguments and returns its exit status,
// with every file it opened closed again.
int run_to_end(int argc, char** argv) {
    bool open_before[DESCRIPTORS_LOOKED_AT];
    for (int fd = 0; fd < DESCRIPTORS_LOOKED_AT; ++fd) open_before[fd] = fcntl(fd, F_GETFD) >= 0;
    int status = -1;
    try {
        run_quelp(argc, argv);
    } catch (const RunEnded& ended) {
        status = ended.status;
    }
    for (int fd = 0; fd < DESCRIPTORS_LOOKED_AT; ++fd)
        if (!open_before[fd] && fcntl(fd, F_GETFD) >= 0) close(fd);
    return status;
}

const char* const SCRATCH_NAMES[] = {"in.txt", "out.bin"};

std::string& scratch_folder() {
    static std::string folder;
    return folder;
}

void remove_scratch() {
    for (const char* name : SCRATCH_NAMES) unlink((scratch_folder() + "/" + name).c_str());
    rmdir(scratch_folder().c_str());
}

std::string scratch_name(const char* what) {
    if (scratch_folder().empty()) {
        char pattern[] = "/tmp/quelp-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        scratch_folder() = pattern;
        std::atexit(remove_scratch);
    }
    return scratch_folder() + "/" + what;
}

}  // namespace

void process_exit(int status) { throw RunEnded{status}; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string input_name = scratch_name(SCRATCH_NAMES[0]), output_name = scratch_name(SCRATCH_NAMES[1]);
    // The run's "Converting ..." goes nowhere: the fuzzer's own report is
    // on standard error.
    static bool quiet = dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), STDOUT_FILENO) == STDOUT_FILENO;
    if (!quiet) std::abort();
    std::ofstream(input_name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // Each run makes its output anew: what the run before left there may be
    // an encoded text, which a run with two arguments keeps.
    unlink(output_name.c_str());
    static std::string program = "quelp";
    char* argv[] = {program.data(), input_name.data(), output_name.data(), nullptr};
    if (run_to_end(3, argv) != 0) std::abort();

    std::ifstream result(output_name, std::ios::binary);
    std::string decoded((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    if (decoded != model::decode(data, size, 1)) std::abort();
    return 0;
}
