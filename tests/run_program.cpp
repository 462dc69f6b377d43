// Runs the built program in a scratch folder.
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Lays out a work folder, forks a child whose standard streams are files beside that folder, waits
// for it, then reads back the streams and the folder. Keeping the stream files outside the work
// folder leaves them out of what the program is seen to leave behind. The child sets up its
// streams, folder and user in that order before it becomes the program.
constexpr uid_t NOBODY = 65534;

// Content is matched against the marks first, so a file whose bytes are exactly "<dir>" can't be
// laid out. For "<link:a>", 8 characters long, substr(6, 1) gives the target "a".
void lay_out(const fs::path& folder, const Folder& files) {
    for (const auto& [name, content] : files) {
        fs::path path = folder / name;
        if (content == "<dir>")
            fs::create_directory(path);
        else if (content == "<fifo>")
            mkfifo(path.c_str(), 0644);
        else if (content.rfind("<link:", 0) == 0)
            fs::create_symlink(content.substr(6, content.size() - 7), path);
        else if (content.rfind("<ro>", 0) == 0) {
            // The bytes go in before the write permission is taken away, or an ordinary user could
            // not open the file to fill it.
            write_file(path, content.substr(4));
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else
            write_file(path, content);
    }
}

// Links are tested first because the folder test follows them and would report a link to a folder
// as "<dir>". A FIFO is named and not read, since opening one without a writer would block.
Folder look_at(const fs::path& folder) {
    Folder left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            left[name] = "<link:" + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            left[name] = "<dir>";
        else if (entry.is_fifo())
            left[name] = "<fifo>";
        else
            left[name] = read_file(entry.path());
    }
    return left;
}

}  // namespace

std::string program_path() {
    const char* chosen = std::getenv("QUELP_PROGRAM");
    return chosen ? chosen : QUELP_PROGRAM;
}

std::string program_runner() {
    const char* runner = std::getenv("QUELP_RUNNER");
    return runner ? runner : "";
}

bool testing_windows_build() {
    const char* system = std::getenv("QUELP_SYSTEM");
    return system && std::string(system) == "windows";
}

Outcome run_program(const std::vector<std::string>& args, const Folder& files, const std::string& input,
                    bool unprivileged) {
    return run_program_at(program_path(), args, files, input, unprivileged);
}

Outcome run_program_at(const std::string& program, const std::vector<std::string>& args, const Folder& files,
                       const std::string& input, bool unprivileged) {
    ScratchDir scratch;
    fs::path work = scratch.path / "work";
    fs::create_directory(work);
    lay_out(work, files);
    write_file(scratch.path / "stdin", input);
    if (unprivileged) {
        fs::permissions(scratch.path, fs::perms::all);
        fs::permissions(work, fs::perms::all);
    }

    // execvp wants pointers to writable characters, so the strings are copied here and must stay
    // unchanged until the call. A runner becomes argv[0] as one word, with the program's path
    // after it.
    std::vector<std::string> words(args);
    std::vector<char*> argv;
    std::string runner = program_runner();
    if (!runner.empty()) argv.push_back(runner.data());
    std::string path = program;
    argv.push_back(path.data());
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        int in = open((scratch.path / "stdin").c_str(), O_RDONLY);
        int out = open((scratch.path / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open((scratch.path / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (chdir(work.c_str()) != 0) _exit(126);
        // The groups go before the user, because once setuid has given up root the process may no
        // longer change them.
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(126);
        execvp(argv[0], argv.data());
        // Reached when execvp fails: 127 marks that, 126 a failed step before it. _exit ends the
        // child without running the harness's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);

    Outcome outcome;
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    outcome.out = read_file(scratch.path / "stdout");
    outcome.err = read_file(scratch.path / "stderr");
    outcome.left = look_at(work);
    // Only the work folder and the files the harness made may be there: a
    // file written outside the work folder shows up as an extra entry.
    EXPECT_EQ(look_at(scratch.path).size(), 4u) << "something was written beside the work folder";
    return outcome;
}
