// The operating-system services quelp uses: files, the console and the
// process. Everything that differs between systems lives behind these
// declarations; one implementation file per system sits beside this header.
#pragma once

#include <cstddef>

// An open file: a small integer the platform hands out and takes back.
using FileHandle = int;
constexpr FileHandle NO_FILE = -1;

// How a name is treated when a file is created under it: as given, or with
// the care due to a name taken from inside the input, which refuses a
// symbolic link and never waits to open (for the reader of a FIFO, say).
enum class Links { Follow, Refuse };

// The program's own entry, which each program defines. The platform's
// process entry calls it with the command-line arguments, the program's own
// name first, as names for the functions below: on Windows as UTF-8 (WTF-8
// where a name holds a lone surrogate), so that any name the system allows
// comes through; elsewhere as the bytes given. A run ends through
// process_exit, so the status it returns is never reached.
int program_main(int argc, char** argv);

// A name for the functions below takes at most this many bytes for each
// byte of the DOS text it was made from.
constexpr std::size_t NAME_BYTES_PER_DOS_BYTE = 3;

// Turns `text`, a name as a DOS program wrote it into a file, into a name
// for the functions below, in `name` (room for NAME_BYTES_PER_DOS_BYTE bytes
// for each byte of `text`, and a zero byte). On Windows the text is read in
// the OEM code page, the one DOS wrote names in; elsewhere it is kept as it
// is, since file names there are bytes.
void name_from_dos_text(const char* text, char* name);

// The way back: turns `name`, a name as the functions below take it, into
// the text a DOS program reads it from, in `text` (room for as many bytes
// as `name` has, and a zero byte), so that name_from_dos_text gives `name`
// again. On Windows that is the name in the OEM code page; elsewhere the
// bytes as they are. Returns false if the name holds a character that code
// page lacks: no look-alike or "?" stands in for it, since that would name
// another file.
bool dos_text_from_name(const char* name, char* text);

// The most bytes that show one character of a name on the console.
constexpr std::size_t SHOWN_CHAR_MAX = 8;

// Puts in `shown` the bytes that show the first character of `name` on the
// console, and returns how many bytes of `name` that character takes (at
// least 1). `*shown_count` receives the count of bytes put in `shown`. A
// character that must not reach a terminal as it is (see visible.h) shows
// as "?"; `starts_name` tells whether it is the first of the whole name,
// where a combining mark is one of those. Any other shows, on Windows, as
// the character in the console's code page, "?" when it has none there;
// elsewhere as its UTF-8 bytes.
std::size_t name_char_shown(const char* name, bool starts_name, char* shown, std::size_t* shown_count);

// Tells whether `c` ends a directory part of a file name or, on systems
// that have them, a drive part. A "\" counts everywhere, since encoded
// files often come from DOS.
bool ends_name_prefix(char c);

// The base name of `path`: what follows the last character that ends a
// directory or drive part (ends_name_prefix).
inline const char* base_name(const char* path) {
    const char* base = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (ends_name_prefix(*c)) base = c + 1;
    return base;
}

// The characters that this system's shells give a meaning even between
// double quotes, so that a name holding one can't be shown as a word to
// paste: "$", "`", "\\" and "!" for a POSIX shell; "%" (cmd's variables),
// "$" and "`" (PowerShell's) on Windows. The double quote itself is one
// everywhere.
const char* shell_quote_breakers();

// Tells whether `word`, a program's only argument, is the system's own way
// of asking a program for its help: "/?" on Windows; none elsewhere, where
// such a word is a file name.
bool is_system_help_word(const char* word);

// How the help names a file of the current folder whose name could be taken
// for a word the program knows (a file named --help): the name after this,
// "./" elsewhere, ".\" on Windows, the form each system's users write.
const char* current_folder_prefix();

// Opens an existing file read-only. Anything that is not a file whose bytes
// can be read in order (a directory, say) counts as unopenable. Returns
// NO_FILE on failure.
FileHandle file_open_read(const char* name);

// Tells whether something of that name exists that is neither a directory
// nor a symbolic link: a file, readable or not, a FIFO or a device. Opens
// nothing that could wait or change.
bool file_exists(const char* name);

// Creates a file for writing with ordinary attributes only where nothing of
// that name exists (O_EXCL; CREATE_NEW on Windows), in one step with the
// look, so that a file another process makes under the name meanwhile is
// never taken for a new one, and no symbolic link is followed. Returns
// NO_FILE on failure, with `*taken` telling whether something of that name
// exists.
FileHandle file_create_new(const char* name, bool* taken);

// Opens a file for writing, creating it with ordinary attributes if it is
// missing, and leaves what it holds alone, so that it can be checked before
// anything is lost (file_is_regular, files_are_same, then file_empty).
// An existing ordinary file that is read-only fails, even for a user the
// system would let write it (root): being read-only is what keeps it.
// Returns NO_FILE on failure.
FileHandle file_open_write(const char* name, Links links);

// Tells whether an open file is an ordinary file on disk, not a FIFO, a
// device or a directory.
bool file_is_regular(FileHandle file);

// Empties an ordinary file open for writing; any other is left as it is.
// Returns false on failure.
bool file_empty(FileHandle file);

// Reads up to `size` bytes from the start of the ordinary file open as
// `file`, which may be open for writing only, through a second opening of
// it for reading: on Windows the open file itself is opened again; elsewhere
// `name`, opened without waiting, must prove to be that very file. Nothing
// `file` holds, nor where it stands, changes. Returns the count read, or -1
// if the file can't be read that way (a write-only file, say) or `name`
// stands for another file by now.
long file_read_start(FileHandle file, const char* name, void* buffer, std::size_t size);

// Reads up to `size` bytes. Returns the count read, 0 at the end of the
// file, or -1 on failure.
long file_read(FileHandle file, void* buffer, std::size_t size);

// Writes all `size` bytes. Returns false if any of them could not be written.
bool file_write(FileHandle file, const void* bytes, std::size_t size);

// Returns false if the system reports that data written earlier was lost.
bool file_close(FileHandle file);

// Tells whether `name` names the very file that is open as `file` (the same
// name, a hard link, or a symbolic link to it).
bool file_is_same(FileHandle file, const char* name);

// Tells whether two open files are the very same file.
bool files_are_same(FileHandle a, FileHandle b);

// Tells whether an open file is the null device that process_start put in
// place of a closed standard stream. A name that opens it (/dev/stdin, say)
// stands for no file the user has; while a stream is closed, that holds for
// the null device's own name too.
bool file_is_stand_in(FileHandle file);

// Standard input, output and error, open from the start (process_start).
FileHandle console_input();
FileHandle console_output();
FileHandle console_error();

// Standard input as the file to decode, and standard output as the file
// decoded into ("-" on the command line): their bytes unchanged, where the
// system would otherwise translate line ends (Windows). Standard input that
// is a directory (`< /`) is NO_FILE, as file_open_read refuses one by name.
FileHandle standard_input_as_file();
FileHandle standard_output_as_file();

// Tells whether an open file is a terminal (on Windows, a console): what is
// typed there is read, and what is written there is shown and never kept.
bool file_is_terminal(FileHandle file);

// Tells whether two open files are the very same terminal, however each
// was opened (/dev/tty and the terminal's own name, say).
bool same_terminal(FileHandle a, FileHandle b);

// Discards what was typed on the terminal `file` and not yet read, so that
// the rest of what a failed run was given never reaches the shell as
// commands.
void terminal_discard_input(FileHandle file);

// Opens the terminal that controls the run, for its keys (/dev/tty; on
// Windows, the console's input, CONIN$). Returns NO_FILE if there is none.
FileHandle controlling_terminal_open();

// Tells whether standard output is a character device (a terminal, say),
// where messages must appear at once rather than gathered in blocks.
bool console_output_is_device();

// Tells whether an open file is a character device (a terminal, the null
// device): what is written there is shown or dropped, never kept, so that
// the text and the messages may share it.
bool file_is_device(FileHandle file);

// Tells whoever runs the program, apart from its messages, that the input
// showed damage (see decode/judgement.h) once quelp's warning of it is on
// standard error: `sentence` is the warning's words for what was seen, and
// `mendable` whether quelp-encode --repair mends it. A system where the
// messages are all a user sees does nothing (POSIX, Windows); the page's
// worker shows the damage above the result, in the program's words, and
// offers the repair where it can be made, without reading the messages.
void console_tell_damage(const char* sentence, bool mendable);

// Tells whoever runs quelp, apart from its messages, the output name that
// the name line gives, `name`, as the run creates it (before any name is
// shown): the page suggests it where the browser asks where to save. The
// systems whose users see the name in the progress line do nothing (POSIX,
// Windows).
void console_tell_name_line(const char* name);

// Tells whoever runs quelp-encode, apart from its messages, that the
// decoded file gains `count` zero bytes, once the message that says so is
// sent: `whole` whether every byte of the input was planned (else only
// those near a stream's end), `stopped` whether --exact refused the text
// for it. POSIX and Windows do nothing: the message says it all there.
void console_tell_padding(int count, bool whole, bool stopped);

// What console_read_key returns besides a character.
constexpr int CONSOLE_ENDED = -1;      // standard input has ended or failed
constexpr int CONSOLE_CONTINUED = -2;  // the run was stopped and continued

// Reads one character from `keys` (standard input, or the controlling
// terminal) without waiting for Enter and without the system echoing it;
// the caller echoes it. Returns the character (0 to 255), or CONSOLE_ENDED
// when `keys` has ended or failed; on a terminal, its end-of-file key
// (Ctrl-D) is that end. Returns CONSOLE_CONTINUED when the run was stopped
// during the read (Ctrl-Z) and then continued, so that the question can be
// shown again. On a terminal, a key typed before the read began is the
// first one read, and so answers; the keys typed after the one read are
// discarded once it is read, so that none reaches whatever reads the
// terminal next. The terminal's settings are the user's while the run is
// stopped and once the read is over. A signal that ends the process during
// the read ends it as it would have, after the settings are put back; one
// that was ignored stays ignored.
// `question` is the file the question went to (NO_FILE if none): where no
// shell ends the line for a run ended by Ctrl-C (Windows), the read ends it
// there first, so that what comes next starts on a line of its own.
int console_read_key(FileHandle keys, FileHandle question);

// Makes the process safe to run, before anything else: a standard stream
// that is closed is opened on the null device, so that no file opened later
// takes its place (and a closed standard input reads as ended at once); and
// a write to a pipe that nobody reads, or past a limit the system sets on
// the size of files, fails, and is reported by whoever made it, instead of
// ending the process. Ends the process with status 1 if the null device
// can't be opened.
void process_start();

// Ends the run with `status`. Buffered streams must have been flushed by
// their owners. The process entry defines it (posix_entry.cpp,
// win32_entry.cpp), where it ends the process and the system closes the
// files; the page's platform (browser.cpp) and the fuzz targets define their
// own, which unwind to whoever started the run.
[[noreturn]] void process_exit(int status);

// What quelp-encode adds: reading a file at an offset, and the standard
// streams as raw bytes.

// The size of an open regular file, or -1 if it is anything else (a pipe,
// a terminal, a device).
long long file_regular_size(FileHandle file);

// Reads up to `size` bytes that begin at `offset`, and leaves the file's
// offset (where file_read reads next) where it was. Returns the count
// read, 0 at the end of the file, or -1 on failure.
long file_read_at(FileHandle file, void* buffer, std::size_t size, long long offset);

// Where the next read of an open regular file begins (standard input given
// as a file may have been part read already), or -1 if it is anything else
// or has no such place.
long long file_offset(FileHandle file);

// Moves the place where the next read of an open regular file begins to
// `offset`, so that whoever reads the file next goes on from there. Returns
// false on failure.
bool file_set_offset(FileHandle file, long long offset);

// Makes standard input and standard output carry bytes unchanged, where
// the system would otherwise translate line ends.
void console_use_raw_bytes();

// Writes `text` to standard output as lines of text: each LF as the system
// ends a line (CR LF on Windows), whether or not standard output carries raw
// bytes. Returns false if it could not be written.
bool console_write_text(const char* text);
