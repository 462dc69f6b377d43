// The run: checks the options and the name line, opens the input and the
// output, and streams one through the encoder into the other.
//
// A regular file is planned first (see encode/encoder.h), read backwards
// from its end until the plan is settled, so that its decoded length is
// exact whenever its bytes allow. A stream can't be read twice: its last
// WINDOW bytes or more are held back until it ends and planned then, so
// that its decoded length is exact whenever those bytes allow it.
#include "encode_cli/driver.h"

#include <cstring>
#include <string>

#include "encode/encoder.h"
#include "encode_cli/messages.h"
#include "encode_cli/names.h"
#include "encode_cli/options.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t READ_BLOCK = 128 * 1024;
constexpr std::size_t WINDOW = READ_BLOCK;
static_assert(READ_BLOCK % ENCODE_PIECE == 0, "the encoder takes whole pieces of a block");

struct Files {
    FileHandle input, output;
    const char *input_name, *output_name;  // as messages show them
};

// The run's buffers: the input held and the text made from it.
struct Buffers {
    unsigned char block[READ_BLOCK + WINDOW];
    char text[ENCODED_ROOM];
};

void write_text(const Files* files, const char* text, std::size_t size) {
    if (!file_write(files->output, text, size)) fail_on(files->output_name, "write error");
}

void drain(const Files* files, Encoder* encoder) {
    write_text(files, encoder->text, encoder->count);
    encoder->count = 0;
}

// Encodes `size` bytes in the pieces the encoder takes, writing as it goes.
void encode_block(const Files* files, Encoder* encoder, const unsigned char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size; done += ENCODE_PIECE) {
        std::size_t piece = size - done < ENCODE_PIECE ? size - done : ENCODE_PIECE;
        encode(encoder, bytes + done, piece);
        drain(files, encoder);
    }
}

// Reads until `size` bytes are in or the input ends; returns the count.
std::size_t read_full(const Files* files, unsigned char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        long now = file_read(files->input, buffer + got, size - got);
        if (now < 0) fail_on(files->input_name, "read error");
        if (now == 0) break;
        got += static_cast<std::size_t>(now);
    }
    return got;
}

std::size_t read_full_at(const Files* files, unsigned char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        long now = file_read_at(files->input, buffer + got, size - got, static_cast<long long>(offset + got));
        if (now < 0) fail_on(files->input_name, "read error");
        if (now == 0) break;
        got += static_cast<std::size_t>(now);
    }
    return got;
}

// A regular file of `size` bytes: plans from its end, then encodes it from
// its start (to its end as it is then, should it have changed).
void encode_file(const Files* files, Encoder* encoder, Plan* plan, unsigned char* block, std::uint64_t size) {
    plan_start(plan, size);
    std::uint64_t offset = size;
    while (offset > 0 && !plan_settled(plan)) {
        std::size_t part = offset < READ_BLOCK ? static_cast<std::size_t>(offset) : READ_BLOCK;
        offset -= part;
        std::size_t got = read_full_at(files, block, part, offset);
        plan_scan(plan, block, got, offset);
    }
    plan_finish(plan, 0);
    encoder_follow(encoder, plan, plan_padding(plan, 0));
    for (std::uint64_t at = 0;; at += READ_BLOCK) {
        std::size_t got = read_full_at(files, block, READ_BLOCK, at);
        encode_block(files, encoder, block, got);
        if (got < READ_BLOCK) break;
    }
}

// A stream: encodes all but the last WINDOW bytes or more as they come,
// choosing freely, and plans the rest once the stream has ended. Returns
// whether the plan held the whole stream.
bool encode_stream(const Files* files, Encoder* encoder, Plan* plan, unsigned char* block) {
    std::size_t held = 0;
    for (;;) {
        std::size_t got = read_full(files, block + held, READ_BLOCK + WINDOW - held);
        held += got;
        if (held < READ_BLOCK + WINDOW) break;
        encode_block(files, encoder, block, READ_BLOCK);
        encoder_settle(encoder);
        held -= READ_BLOCK;
        std::memcpy(block, block + READ_BLOCK, held);
    }
    std::uint64_t start = encoder->position;
    plan_start(plan, start + held);
    plan_scan(plan, block, held, start);
    plan_finish(plan, start);
    encoder_follow(encoder, plan, plan_padding(plan, encoder->residue));
    encode_block(files, encoder, block, held);
    return start == 0;
}

// `whole` tells whether every byte was planned: if not, a zero byte further
// back might have realigned the end.
void tell_padding(const Files* files, int padding, bool whole) {
    Message message;
    message_start(&message);
    message_add_name(&message, files->input_name);
    message_add(&message, ": decoded, it will be ");
    message_add_number(&message, static_cast<unsigned long long>(padding));
    message_add(&message, padding == 1 ? " byte longer, with 1 zero byte" : " bytes longer, with ");
    if (padding != 1) {
        message_add_number(&message, static_cast<unsigned long long>(padding));
        message_add(&message, " zero bytes");
    }
    message_add(&message, " added at its end: encoded text stands for whole groups of 3 bytes, and only zero bytes");
    message_add(&message, whole ? " in the file can even out its length; it has too few\n"
                                : " near the stream's end can even out its length; it has too few there\n");
    message_send(&message);
}

// The name line's text: `name` as DOS reads it, which is what the checks
// judge, since those bytes are what a decoder sees. Refuses a name that has
// no such text or that quelp could not deliver as it is, and warns about
// one that DOS could not create. Messages show the name as it was given.
std::string name_line_text(const char* name) {
    std::string text(std::strlen(name) + 1, '\0');
    if (!dos_text_from_name(name, text.data())) fail_on(name, "the name holds a character the OEM code page lacks");
    text.resize(std::strlen(text.c_str()));
    if (const char* reason = undeliverable(text.c_str())) fail_on(name, reason);
    if (const char* reason = not_for_dos(text.c_str())) warn_on(name, reason);
    if (const char* reason = not_for_windows(text.c_str())) warn_on(name, reason);
    return text;
}

}  // namespace

void run_quelp_encode(int argc, char** argv) {
    process_start();
    console_use_raw_bytes();
    Options options = read_options(argc, argv);
    bool from_stream = !options.input || std::strcmp(options.input, "-") == 0;
    bool to_file = options.output && std::strcmp(options.output, "-") != 0;
    // No message goes into the input or the text: judged here by the names,
    // and again once each file is open.
    if (from_stream)
        keep_messages_out_of(console_input());
    else
        keep_messages_out_of_named(options.input);
    if (to_file)
        keep_messages_out_of_named(options.output);
    else
        keep_messages_out_of(console_output());
    if (from_stream && !options.name) fail_usage("a name line is needed when reading standard input: use -n NAME");
    std::string name_line;
    if (options.name) name_line = name_line_text(options.name);

    Files files;
    files.input_name = from_stream ? "standard input" : options.input;
    files.input = from_stream ? console_input() : file_open_read(options.input);
    if (files.input == NO_FILE) fail_on(files.input_name, "cannot open for reading");
    keep_messages_out_of(files.input);
    // A closed standard stream, which the null device stands in for, is not
    // an empty one: reading it, or writing the text into it, fails.
    if (file_is_stand_in(files.input)) fail_on(files.input_name, "read error");
    if (!options.name) name_line = name_line_text(base_name(options.input));
    if (to_file) {
        files.output_name = options.output;
        // Judged once open, and only then emptied, so that a name swapped
        // for the input meanwhile can't empty it.
        files.output = file_open_write(options.output, Links::Follow);
        if (files.output == NO_FILE) fail_on(files.output_name, "cannot create");
        keep_messages_out_of(files.output);
        if (files_are_same(files.input, files.output)) fail_on(files.output_name, "is the input file");
        if (file_is_stand_in(files.output)) fail_on(files.output_name, "write error");
        if (!file_empty(files.output)) fail_on(files.output_name, "cannot create");
    } else {
        // Appended to its own input, the text would never see the input end.
        // A terminal open as both is two streams, not one file.
        files.output_name = "standard output";
        files.output = console_output();
        if (file_is_regular(files.input) && files_are_same(files.input, files.output))
            fail_on(files.output_name, "is the input file");
        if (file_is_stand_in(files.output)) fail_on(files.output_name, "write error");
    }

    const char* line_end = options.lf ? "\n" : "\r\n";
    write_text(&files, name_line.data(), name_line.size());
    write_text(&files, line_end, std::strlen(line_end));

    static Buffers buffers;  // too big for the stack
    Encoder encoder;
    encoder_start(&encoder, buffers.text, options.width, !options.lf);
    Plan plan;
    long long size = from_stream ? -1 : file_regular_size(files.input);
    // A regular file that says it is empty may still have bytes to read
    // (some system files do): it is read as a stream.
    bool whole = true;
    if (size > 0)
        encode_file(&files, &encoder, &plan, buffers.block, static_cast<std::uint64_t>(size));
    else
        whole = encode_stream(&files, &encoder, &plan, buffers.block);
    int padding = encoder_finish(&encoder);
    drain(&files, &encoder);
    if (to_file && !file_close(files.output)) fail_on(files.output_name, "write error");
    if (padding > 0) tell_padding(&files, padding, whole);
    process_exit(0);
}
