// The platform services on Windows. Files are C runtime descriptors: the
// input and the output in binary mode, standard output and standard error
// in text mode, so that each LF of a message goes out as CR LF.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

namespace {

constexpr char CTRL_C = 0x03;

bool is_directory(int fd) {
    struct _stat64 info;
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

bool is_reparse_point(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens `name` for reading or writing, without following a reparse point
// (a symbolic link or junction) when links are refused. Such a name, and
// one that is a device rather than a file on disk (CON, NUL, COM1 …),
// then counts as unopenable. `disposition` is as for CreateFile.
HANDLE open_handle(const char* name, DWORD access, DWORD disposition, Links links) {
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (links == Links::Refuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE file = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE || links == Links::Follow) return file;
    if (GetFileType(file) != FILE_TYPE_DISK || is_reparse_point(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool same_identity(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool standard_input_is_console() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace

bool ends_name_prefix(char c) { return c == '/' || c == '\\' || c == ':'; }

FileHandle file_open_read(const char* name) {
    int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd < 0) return NO_FILE;
    if (is_directory(fd)) {
        _close(fd);
        return NO_FILE;
    }
    return fd;
}

bool file_is_readable(const char* name, Links links) {
    HANDLE file = open_handle(name, GENERIC_READ, OPEN_EXISTING, links);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

FileHandle file_create(const char* name, Links links) {
    // The file is emptied only once it has proved to be one that may be
    // written, so that a refused name leaves an existing file alone.
    HANDLE file = open_handle(name, GENERIC_WRITE, OPEN_ALWAYS, links);
    if (file == INVALID_HANDLE_VALUE) return NO_FILE;
    if (GetFileType(file) == FILE_TYPE_DISK && !SetEndOfFile(file)) {
        CloseHandle(file);
        return NO_FILE;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd < 0 ? NO_FILE : fd;
}

long file_read(FileHandle file, void* buffer, std::size_t size) {
    return _read(file, buffer, static_cast<unsigned>(size));
}

bool file_write(FileHandle file, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        int put = _write(file, next, static_cast<unsigned>(size));
        if (put <= 0) return false;
        next += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool file_close(FileHandle file) { return _close(file) == 0; }

bool file_is_same(FileHandle file, const char* name) {
    HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    bool same = same_identity(reinterpret_cast<HANDLE>(_get_osfhandle(file)), named);
    CloseHandle(named);
    return same;
}

FileHandle console_output() { return 1; }
FileHandle console_error() { return 2; }

bool console_output_is_device() { return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR; }

int console_read_key() {
    if (standard_input_is_console()) {
        // One key as it comes, without Enter and without echo. Ctrl-C
        // arrives as a character here; it ends the run as the interrupt
        // would.
        int key = _getch();
        if (key == CTRL_C) std::raise(SIGINT);
        return key & 0xFF;
    }
    // Redirected: one byte, as it is in the file.
    _setmode(0, _O_BINARY);
    unsigned char byte;
    return _read(0, &byte, 1) == 1 ? byte : -1;
}

void process_exit(int status) { std::exit(status); }

long long file_regular_size(FileHandle file) {
    struct _stat64 info;
    if (_fstat64(file, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return static_cast<long long>(info.st_size);
}

long file_read_at(FileHandle file, void* buffer, std::size_t size, long long offset) {
    if (_lseeki64(file, offset, SEEK_SET) < 0) return -1;
    return _read(file, buffer, static_cast<unsigned>(size));
}

FileHandle console_input() { return 0; }

void console_use_raw_bytes() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

bool files_are_same(FileHandle a, FileHandle b) {
    HANDLE first = reinterpret_cast<HANDLE>(_get_osfhandle(a)), second = reinterpret_cast<HANDLE>(_get_osfhandle(b));
    return GetFileType(first) == FILE_TYPE_DISK && GetFileType(second) == FILE_TYPE_DISK &&
           same_identity(first, second);
}
