// The command-line driver: checks the arguments, settles the output name,
// creates the output and hands both files to the decoder.
#include "cli/driver.h"

#include <cstring>

#include "cli/confirm.h"
#include "cli/console.h"
#include "decode/line_decoder.h"
#include "decode/line_reader.h"
#include "platform/platform.h"

namespace {

// The output name an encoded file gives in its first line: the line's text
// less the LF that ends it, and less any directories, so that an encoded
// file can only name a file in the current directory.
const char* name_from_name_line(char* line) {
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    const char* name = line;
    for (const char* c = line; *c != '\0'; ++c)
        if (ends_name_prefix(*c)) name = c + 1;
    return name;
}

}  // namespace

void run_quelp(int argc, char** argv) {
    Console console;
    console_start(&console);
    if (argc != 2 && argc != 3) fail(&console, "Usage : quelp input-file [output-file]\n", nullptr, "");

    const char* input_name = argv[1];
    InputStream in;
    if (!input_open(&in, input_name)) fail(&console, "Error : Cannot open input file ", input_name, "\n");

    // The name line is read in every run; the decoder never sees it.
    char name_line[PIECE_SIZE];
    read_piece(&in, name_line);
    if (in.failed) fail(&console, "Error : Cannot read input file ", input_name, "\n");

    // A name the user gave is used as given. A name from inside the input is
    // checked with the user before it replaces a file, and never followed
    // through a symbolic link.
    bool named_by_user = argc == 3;
    const char* output_name = named_by_user ? argv[2] : name_from_name_line(name_line);
    if (file_is_same(in.file, output_name)) fail(&console, "Error : Output file ", output_name, " is the input file\n");
    if (!named_by_user) confirm_overwrite(&console, output_name);

    FileHandle output_file = file_create(output_name, named_by_user ? Links::Follow : Links::Refuse);
    if (output_file == NO_FILE) fail(&console, "Error : Unable to open output file ", output_name, "\n");
    say(&console, "Converting ");
    say_name(&console, input_name);
    say(&console, " into ");
    say_name(&console, output_name);
    say(&console, "\n");
    show(&console);

    OutputStream out;
    output_start(&out, output_file);
    decode(&in, &out);
    if (!output_flush(&out) || !file_close(output_file))
        fail(&console, "Error : Unable to write output file ", output_name, "\n");
    if (in.failed) fail(&console, "Error : Cannot read input file ", input_name, "\n");
    finish(&console, 0);
}
