// A shim that the harness preloads into a run (LD_PRELOAD): the first time
// the program creates a file of the name QUELP_APPEARING_NAME, that file is
// made first, holding the bytes of QUELP_APPEARING_BYTES, as if another
// process had made it between the program's look for an existing file and
// its create. The create itself then goes on as the program asked it.
// Built without the large-file and fortified forms of the headers, so that
// open and open64 are the two functions the C library exports.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);

bool appeared = false;

OpenCall real_open(const char* symbol) { return reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, symbol)); }

void make_it_appear(const char* path, int flags) {
    const char* name = std::getenv("QUELP_APPEARING_NAME");
    if (appeared || (flags & O_CREAT) == 0 || name == nullptr || std::strcmp(path, name) != 0) return;
    appeared = true;
    const char* bytes = std::getenv("QUELP_APPEARING_BYTES");
    if (bytes == nullptr) bytes = "";
    int fd = real_open("open")(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    std::size_t size = std::strlen(bytes);
    if (write(fd, bytes, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);
}

// The mode that follows the flags where they create a file.
mode_t mode_of(int flags, va_list* rest) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(*rest, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    make_it_appear(path, flags);
    return real_open("open")(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    make_it_appear(path, flags);
    return real_open("open64")(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    if (folder == AT_FDCWD) make_it_appear(path, flags);
    return reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    if (folder == AT_FDCWD) make_it_appear(path, flags);
    return reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
}
