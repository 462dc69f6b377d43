// The platform services on Windows. Files are C runtime descriptors: the
// input and the output in binary mode, standard output and standard error
// in text mode, so that each LF of a message goes out as CR LF. Names are
// held as UTF-8 and handed to the system as UTF-16.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/visible.h"
#include "platform/win32_text.h"

namespace {

constexpr char CTRL_C = 0x03;

// The console's input mode as the user had it, for the handler of the
// console's control events to put back while the question waits.
HANDLE console_input;
DWORD user_mode;
// Where the question went, for the line end that Ctrl-C writes first.
FileHandle question_out = NO_FILE;

// The standard streams that were missing at start and hold NUL.
bool stood_in[3];

// Ends the question's line and the run as the system's own handler ends a
// console program for Ctrl-C, with STATUS_CONTROL_C_EXIT. The shell writes
// no line end for such a program, so without this its prompt would follow
// the question on the same line.
[[noreturn]] void end_by_ctrl_c() {
    if (question_out != NO_FILE) (void)_write(question_out, "\n", 1);  // text mode: CR LF
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Ctrl-C (when the system raises it as an event rather than passing it as a
// key, as Wine does on a Unix terminal) and Ctrl-Break end the run as the
// system's own handler does, with STATUS_CONTROL_C_EXIT; a closed console
// window is left to the system.
BOOL WINAPI put_back_console_mode(DWORD event) {
    SetConsoleMode(console_input, user_mode);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) end_by_ctrl_c();
    return FALSE;
}

// One key as it comes, without Enter and without echo. Ctrl-C arrives as a
// character here.
int read_console_key() {
    SetConsoleCtrlHandler(put_back_console_mode, TRUE);
    SetConsoleMode(console_input, user_mode & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT});
    unsigned char key = 0;
    DWORD got = 0;
    BOOL read;
    // A read cut short by Ctrl-C or Ctrl-Break is not the end of the input:
    // the handler is ending the process.
    do {
        got = 0;
        read = ReadConsoleA(console_input, &key, 1, &got, nullptr);
    } while (read ? got == 0 : GetLastError() == ERROR_OPERATION_ABORTED);
    // The keys typed after the one read are discarded, so that none of
    // them reaches whatever reads the console next.
    FlushConsoleInputBuffer(console_input);
    SetConsoleMode(console_input, user_mode);
    SetConsoleCtrlHandler(put_back_console_mode, FALSE);
    return read ? key : CONSOLE_ENDED;
}

// As the C runtime sees it, or as the system does: Wine gives a Unix
// directory that is a standard stream (`< /`) the C runtime's mode of a
// file.
bool is_directory(int fd) {
    struct _stat64 info;
    FILE_STANDARD_INFO standard;
    return (_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) ||
           (GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), FileStandardInfo, &standard,
                                         sizeof standard) &&
            standard.Directory);
}

bool is_reparse_point(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool is_read_only(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

// Opens `name` for reading or writing, without following a reparse point
// (a symbolic link or junction) when links are refused. Such a name, and
// one that is a device rather than a file on disk (CON, NUL, COM1 …),
// then counts as unopenable. `disposition` is as for CreateFile.
HANDLE open_handle(const char* name, DWORD access, DWORD disposition, Links links) {
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (links == Links::Refuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE file =
        CreateFileW(utf16_from_utf8(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE || links == Links::Follow) return file;
    if (GetFileType(file) != FILE_TYPE_DISK || is_reparse_point(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The file's identity: asked for first as a file ID, which needs no access
// to the file and works for standard handles under Wine too, and then, on
// file systems without one, as the older volume and index. Wine gives the
// standard handles it makes from Unix descriptors a volume serial of 0;
// there the file ID alone decides, which errs on the safe side.
bool same_identity(HANDLE a, HANDLE b) {
    FILE_ID_INFO first_id, second_id;
    if (GetFileInformationByHandleEx(a, FileIdInfo, &first_id, sizeof first_id) &&
        GetFileInformationByHandleEx(b, FileIdInfo, &second_id, sizeof second_id)) {
        bool volume_known = first_id.VolumeSerialNumber != 0 && second_id.VolumeSerialNumber != 0;
        return (!volume_known || first_id.VolumeSerialNumber == second_id.VolumeSerialNumber) &&
               std::memcmp(&first_id.FileId, &second_id.FileId, sizeof first_id.FileId) == 0;
    }
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); }

bool is_console(FileHandle file) {
    DWORD mode;
    return GetConsoleMode(handle_of(file), &mode) != 0;
}

// Takes `keys` for the console's input, if it is one.
bool keys_are_console(FileHandle keys) {
    console_input = handle_of(keys);
    return GetConsoleMode(console_input, &user_mode) != 0;
}

bool is_high_surrogate(unsigned long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes the character at the start of `text` (not empty) into one or two
// UTF-16 units. Returns the count of bytes it takes; a byte that starts no
// character takes itself and stands for U+FFFD.
std::size_t utf16_of_char(const char* text, wchar_t* units, int* unit_count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned long code = bytes[0];
    std::size_t length = 1;
    if (code >= 0xF0 && code < 0xF8) {
        code &= 0x07;
        length = 4;
    } else if (code >= 0xE0) {
        code &= 0x0F;
        length = 3;
    } else if (code >= 0xC0) {
        code &= 0x1F;
        length = 2;
    } else if (code >= 0x80) {
        length = 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            length = 0;
            break;
        }
        code = code << 6 | (bytes[i] & 0x3F);
    }
    if (length == 0) {
        units[0] = 0xFFFD;
        *unit_count = 1;
        return 1;
    }
    if (code >= 0x10000) {
        code -= 0x10000;
        units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        *unit_count = 2;
    } else {
        units[0] = static_cast<wchar_t>(code);
        *unit_count = 1;
    }
    return length;
}

// The code page the console shows bytes in; a program with no console
// writes as one would have shown them, in the OEM code page.
UINT console_code_page() {
    UINT page = GetConsoleOutputCP();
    return page != 0 ? page : GetOEMCP();
}

}  // namespace

std::string utf8_from_utf16(const wchar_t* text) {
    std::string utf8;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        unsigned long code = static_cast<unsigned short>(*c);
        unsigned long next = static_cast<unsigned short>(c[1]);
        if (is_high_surrogate(code) && is_low_surrogate(next)) {
            code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
            ++c;
        }
        append_utf8(&utf8, code);
    }
    return utf8;
}

std::wstring utf16_from_utf8(const char* text) {
    std::wstring utf16;
    while (*text != '\0') {
        wchar_t units[2];
        int count;
        text += utf16_of_char(text, units, &count);
        utf16.append(units, static_cast<std::size_t>(count));
    }
    return utf16;
}

void name_from_dos_text(const char* text, char* name) {
    int length = MultiByteToWideChar(CP_OEMCP, 0, text, -1, nullptr, 0);
    std::wstring utf16(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_OEMCP, 0, text, -1, utf16.data(), length);
    std::string utf8 = utf8_from_utf16(utf16.c_str());
    // Each byte of DOS text gives at most one UTF-16 unit, and each unit at
    // most three bytes of UTF-8: the room the caller has is always enough.
    std::size_t room = std::strlen(text) * NAME_BYTES_PER_DOS_BYTE;
    if (utf8.size() > room) utf8.resize(room);
    std::memcpy(name, utf8.c_str(), utf8.size() + 1);
}

bool dos_text_from_name(const char* name, char* text) {
    std::wstring utf16 = utf16_from_utf8(name);
    // Where the OEM code page is UTF-8 itself, only a lone surrogate has no
    // place in it; that code page takes neither the best-fit flag nor the
    // question whether the default character was used.
    bool utf8 = GetOEMCP() == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* asked = utf8 ? nullptr : &used_default;
    int length = WideCharToMultiByte(CP_OEMCP, flags, utf16.c_str(), -1, nullptr, 0, nullptr, asked);
    if (length <= 0 || used_default) return false;
    std::string oem(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_OEMCP, flags, utf16.c_str(), -1, oem.data(), length, nullptr, asked) != length ||
        used_default)
        return false;
    // A character takes no more bytes in an OEM code page than in UTF-8, so
    // this holds for every name the program is given; a name that is not
    // UTF-8 at all could come out longer, and is refused.
    std::size_t size = std::strlen(oem.c_str());
    if (size > std::strlen(name)) return false;
    std::memcpy(text, oem.c_str(), size + 1);
    return true;
}

std::size_t name_char_shown(const char* name, bool starts_name, char* shown, std::size_t* shown_count) {
    wchar_t units[2];
    int unit_count;
    std::size_t used = utf16_of_char(name, units, &unit_count);
    // A character that must not reach a terminal shows as "?" in every code
    // page; a lone surrogate, which a name here may hold, is one character.
    if (!first_name_char(name, starts_name).visible) {
        shown[0] = '?';
        *shown_count = 1;
        return used;
    }
    // A character the console's code page lacks shows as one "?", not as a
    // look-alike that would name another file, nor as a "?" for each half
    // of a surrogate pair. UTF-8 takes neither the flag nor the question.
    UINT page = console_code_page();
    bool utf8 = page == CP_UTF8;
    BOOL used_default = FALSE;
    int count = WideCharToMultiByte(page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, units, unit_count, shown,
                                    static_cast<int>(SHOWN_CHAR_MAX), nullptr, utf8 ? nullptr : &used_default);
    if (count <= 0 || used_default) {
        shown[0] = '?';
        count = 1;
    }
    *shown_count = static_cast<std::size_t>(count);
    return used;
}

bool ends_name_prefix(char c) { return c == '/' || c == '\\' || c == ':'; }

bool is_system_help_word(const char* word) { return std::strcmp(word, "/?") == 0; }

const char* current_folder_prefix() { return ".\\"; }

const char* shell_quote_breakers() { return "\"%$`"; }

FileHandle file_open_read(const char* name) {
    int fd = _wopen(utf16_from_utf8(name).c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return NO_FILE;
    if (is_directory(fd)) {
        _close(fd);
        return NO_FILE;
    }
    return fd;
}

bool file_exists(const char* name) {
    // No access asked for: a file that can't be read is found all the same.
    // A device (NUL, CON …) is not a file, as a reparse point is not one.
    HANDLE file = open_handle(name, 0, OPEN_EXISTING, Links::Refuse);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

FileHandle file_create_new(const char* name, bool* taken) {
    HANDLE file = CreateFileW(utf16_from_utf8(name).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD error = GetLastError();
    *taken = file == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    if (file == INVALID_HANDLE_VALUE) return NO_FILE;
    // A device (NUL, CON …) opens under any disposition: it is no new file.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return NO_FILE;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd < 0 ? NO_FILE : fd;
}

FileHandle file_open_write(const char* name, Links links) {
    HANDLE file = open_handle(name, GENERIC_WRITE, OPEN_ALWAYS, links);
    if (file == INVALID_HANDLE_VALUE) return NO_FILE;
    // Windows itself refuses to open a read-only file for writing; where
    // that is let through (Wine run as root), it is refused here.
    if (is_read_only(file)) {
        CloseHandle(file);
        return NO_FILE;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd < 0 ? NO_FILE : fd;
}

bool file_is_regular(FileHandle file) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
    return GetFileType(handle) == FILE_TYPE_DISK && !is_directory(file) && !is_reparse_point(handle);
}

bool file_empty(FileHandle file) {
    // The file ends where its pointer stands, so that is put at the start
    // first: the file may have been written since it was opened.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
    if (GetFileType(handle) != FILE_TYPE_DISK) return true;
    return _lseeki64(file, 0, SEEK_SET) == 0 && SetEndOfFile(handle);
}

long file_read_start(FileHandle file, const char*, void* buffer, std::size_t size) {
    // The open file itself, opened again for reading: no name can stand for
    // another file meanwhile.
    HANDLE look = ReOpenFile(handle_of(file), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (look == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    bool read = GetFileType(look) == FILE_TYPE_DISK && ReadFile(look, buffer, static_cast<DWORD>(size), &got, nullptr);
    CloseHandle(look);
    return read ? static_cast<long>(got) : -1;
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
    HANDLE named = CreateFileW(utf16_from_utf8(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    bool same = same_identity(reinterpret_cast<HANDLE>(_get_osfhandle(file)), named);
    CloseHandle(named);
    return same;
}

bool files_are_same(FileHandle a, FileHandle b) {
    return same_identity(reinterpret_cast<HANDLE>(_get_osfhandle(a)), reinterpret_cast<HANDLE>(_get_osfhandle(b)));
}

bool file_is_stand_in(FileHandle file) {
    // No name opens a standard handle here (there is no /dev/stdin), so a
    // file opened by name is never the NUL put in place of a missing one;
    // NUL named as such is the user's own choice. Only a standard stream
    // itself ("-") may be one.
    return file >= 0 && file <= 2 && stood_in[file];
}

FileHandle console_input() { return 0; }
FileHandle console_output() { return 1; }
FileHandle console_error() { return 2; }

FileHandle standard_input_as_file() {
    if (is_directory(0)) return NO_FILE;
    _setmode(0, _O_BINARY);
    return 0;
}

FileHandle standard_output_as_file() {
    _setmode(1, _O_BINARY);
    return 1;
}

bool file_is_terminal(FileHandle file) { return is_console(file); }

// A process has one console at most, so that two files of it are the
// same console.
bool same_terminal(FileHandle a, FileHandle b) { return is_console(a) && is_console(b); }

void terminal_discard_input(FileHandle file) {
    if (is_console(file)) FlushConsoleInputBuffer(handle_of(file));
}

FileHandle controlling_terminal_open() {
    HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return NO_FILE;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(console);
    if (fd < 0 || !is_console(fd)) {
        if (fd >= 0) _close(fd);
        return NO_FILE;
    }
    return fd;
}

bool console_output_is_device() { return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR; }

// The messages say it all: the warning on standard error, the progress
// line, quelp-encode's word on the zero bytes added.
void console_tell_damage(const char*, bool) {}
void console_tell_name_line(const char*) {}
void console_tell_padding(int, bool, bool) {}

bool file_is_device(FileHandle file) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(file))) == FILE_TYPE_CHAR;
}

int console_read_key(FileHandle keys, FileHandle question) {
    if (keys_are_console(keys)) {
        question_out = question;
        int key = read_console_key();
        // Ctrl-C ends the run the way the system ends a console program for
        // it; the console's mode is already the user's again.
        if (key == CTRL_C) end_by_ctrl_c();
        question_out = NO_FILE;
        return key;
    }
    // Redirected: one byte, as it is in the file.
    _setmode(keys, _O_BINARY);
    unsigned char raw;
    return _read(keys, &raw, 1) == 1 ? raw : CONSOLE_ENDED;
}

void process_start() {
    // A standard handle that is missing gets NUL, for the C runtime's
    // descriptor and for the system alike. Pipes have no signal to ignore
    // here: a write to one that nobody reads simply fails.
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd) {
        HANDLE handle = GetStdHandle(standard[fd]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null < 0) std::exit(1);
        if (null != fd) {
            if (_dup2(null, fd) != 0) std::exit(1);
            _close(null);
        }
        SetStdHandle(standard[fd], reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
        stood_in[fd] = true;
    }
}

long long file_regular_size(FileHandle file) {
    struct _stat64 info;
    if (_fstat64(file, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return static_cast<long long>(info.st_size);
}

// The C runtime has no read at an offset: a read there moves the file's
// offset, which is put back after it.
long file_read_at(FileHandle file, void* buffer, std::size_t size, long long offset) {
    long long before = _lseeki64(file, 0, SEEK_CUR);
    if (before < 0 || _lseeki64(file, offset, SEEK_SET) < 0) return -1;
    long got = _read(file, buffer, static_cast<unsigned>(size));
    if (_lseeki64(file, before, SEEK_SET) < 0) return -1;
    return got;
}

long long file_offset(FileHandle file) {
    if (file_regular_size(file) < 0) return -1;
    return _lseeki64(file, 0, SEEK_CUR);
}

bool file_set_offset(FileHandle file, long long offset) { return _lseeki64(file, offset, SEEK_SET) == offset; }

void console_use_raw_bytes() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

bool console_write_text(const char* text) {
    std::string lines;
    for (const char* c = text; *c != '\0'; ++c) lines += *c == '\n' ? "\r\n" : std::string(1, *c);
    return file_write(console_output(), lines.data(), lines.size());
}
