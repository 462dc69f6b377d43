// A shim preloaded (LD_PRELOAD) into a run of a program: its close of the
// descriptor that QUELP_FAILING_CLOSE names fails with EIO, once the
// descriptor is closed, as a close fails where a file system reports a
// write-back error only then (NFS, a full disk behind a cache). No device
// does that on demand, and a program must check its close all the same.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using CloseCall = int (*)(int);

bool fails(int fd) {
    const char* named = std::getenv("QUELP_FAILING_CLOSE");
    return named != nullptr && *named != '\0' && std::atoi(named) == fd;
}

}  // namespace

extern "C" int close(int fd) {
    static CloseCall real = reinterpret_cast<CloseCall>(dlsym(RTLD_NEXT, "close"));
    int result = real(fd);
    if (result == 0 && fails(fd)) {
        errno = EIO;
        return -1;
    }
    return result;
}
