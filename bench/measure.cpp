// Runs one command as a fresh process and prints what it cost: wall
// seconds, user CPU seconds, system CPU seconds and peak resident memory in
// KiB.
// Built static and small, so that the memory it holds when it starts the
// command (which the kernel counts into the command's peak) stays below
// that of any program measured.
//
//   measure [-o stdout-file] command [argument ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    int first = 1;
    const char* stdout_path = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
        stdout_path = argv[2];
        first = 3;
    }
    if (first >= argc) return 2;
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        int out = stdout_path ? open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0666) : null;
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    int status;
    rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    double wall = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
    double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("%.6f %.6f %.6f %ld\n", wall, user, system, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
