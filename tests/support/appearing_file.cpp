// A shim preloaded (LD_PRELOAD) into a process that creates files: into a
// run of the program, by the harness, and into the Wine server, which makes
// the files of a Windows program under Wine. Whenever that process creates
// a file named QUELP_APPEARING_NAME (its last part) where nothing of that
// name exists, the file is made first, holding the bytes of
// QUELP_APPEARING_BYTES (or, for "<link:TARGET>", as a symbolic link to
// TARGET), as if another process had made it between the program's look
// for an existing file and its create. The create then goes on as the
// process asked it.
// Built without the large-file and fortified forms of the headers, so that
// open and open64 are each the function of that name the C library exports.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);

bool is_the_name(const char* path) {
    const char* name = std::getenv("QUELP_APPEARING_NAME");
    const char* last = std::strrchr(path, '/');
    return name != nullptr && std::strcmp(last ? last + 1 : path, name) == 0;
}

void make_it_appear(int folder, const char* path, int flags) {
    struct stat info;
    if ((flags & O_CREAT) == 0 || !is_the_name(path) || fstatat(folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0) return;
    const char* bytes = std::getenv("QUELP_APPEARING_BYTES");
    if (bytes == nullptr) bytes = "";
    std::size_t size = std::strlen(bytes);
    if (std::strncmp(bytes, "<link:", 6) == 0 && size > 7) {
        if (symlinkat(std::string(bytes + 6, size - 7).c_str(), folder, path) != 0) std::abort();
        return;
    }
    auto real_openat = reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat"));
    int fd = real_openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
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
    make_it_appear(AT_FDCWD, path, flags);
    return reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, "open"))(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    make_it_appear(AT_FDCWD, path, flags);
    return reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, "open64"))(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    make_it_appear(folder, path, flags);
    return reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = mode_of(flags, &rest);
    va_end(rest);
    make_it_appear(folder, path, flags);
    return reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
}
