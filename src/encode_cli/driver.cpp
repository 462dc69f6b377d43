// The run: checks the options and the name line, opens the input and the
// output, and carries out the reads and writes that the encoding asks for
// (see encode/encoding.h), or with --repair the repair (encode/repair.h),
// which owns the whole sequence.
//
// With --exact the output is opened, and the name line written, only when
// the first text is ready: an input whose decoded length is known to gain
// zero bytes before then leaves no output behind. A repair opens it the
// same way: a text that can't be mended, where that is known before any
// text is ready, leaves no output behind.
#include "encode_cli/driver.h"

#include <cstring>
#include <string>

#include "encode/encoding.h"
#include "encode/repair.h"
#include "encode_cli/messages.h"
#include "encode_cli/names.h"
#include "encode_cli/options.h"
#include "platform/platform.h"

namespace {

// The run's files, and the messages that tell of their failures.
struct Files {
    Messages* messages;
    FileHandle input, output;
    const char *input_name, *output_name;  // as messages show them
    bool output_open;
    // Where a regular input stood when the run began, which its reads at
    // offsets count from; -1 for a stream.
    long long start;
};

// Refuses standard output as the output where it is the input: appended to
// its own input, the text would never see the input end. A terminal open
// as both is two streams, not one file.
void refuse_standard_output_as_input(const Files* files) {
    if (file_is_regular(files->input) && files_are_same(files->input, console_output()))
        fail_as_input(files->messages, STANDARD_OUTPUT);
}

// With --exact, and in a repair, the output is opened only once the first
// text is ready; it is judged before the encoding all the same, a file named with -o by its
// name, so that a run that can't be exact still tells first that it would
// write over its input.
void refuse_the_input_as_output_early(const Files* files, const Options* options, bool to_file) {
    if (!to_file)
        refuse_standard_output_as_input(files);
    else if (file_is_same(files->input, options->output))
        fail_as_input(files->messages, options->output);
}

// Closes the output, standard output as well as a named file: a file system
// may report at the close an error that no write did.
void close_output(const Files* files) {
    if (!file_close(files->output)) fail_to_write(files->messages, files->output_name);
}

// Adds what a failed run leaves: nothing, an output file emptied again, or,
// where the text can't be taken back (standard output, a FIFO, a device),
// the text of the input's first `count` `units`, which stops there.
void add_what_is_left(Message* message, const Files* files, bool to_file, std::uint64_t count, const char* units) {
    if (!files->output_open) {
        message_add(message, "nothing written: ");
    } else if (to_file && file_is_regular(files->output)) {
        message_add_name(message, files->output_name);
        message_add(message, " left empty: ");
    } else {
        message_add_name(message, files->output_name);
        message_add(message, " has had the text of its first ");
        message_add_number(message, count);
        message_add(message, units);
        message_add(message, " only: ");
    }
}

// Tells of the zero bytes the decoded file gains, and why: whether every
// byte was planned, or a zero byte further back might have realigned the
// end. With --exact (`refused`), the run fails, and says first what it
// leaves, the text of a long stream's earlier bytes where that can't be
// taken back. A host that shows it apart takes the same as data.
void tell_padding(const Files* files, const Encoding* encoding, bool refused, bool to_file) {
    int padding = encoding->padding;
    Message message;
    message_start(&message);
    message_add_name(&message, files->input_name);
    message_add(&message, ": ");
    if (refused) add_what_is_left(&message, files, to_file, encoding->given_for, " bytes");
    message_add(&message, refused ? "decoded, it would be " : "decoded, it will be ");
    message_add_number(&message, static_cast<unsigned long long>(padding));
    message_add(&message, padding == 1 ? " byte longer, with 1 zero byte" : " bytes longer, with ");
    if (padding != 1) {
        message_add_number(&message, static_cast<unsigned long long>(padding));
        message_add(&message, " zero bytes");
    }
    message_add(&message, " added at its end: encoded text stands for whole groups of 3 bytes, and only zero bytes");
    message_add(&message, encoding->whole ? " in the file can even out its length; it has too few\n"
                                          : " near the stream's end can even out its length; it has too few there\n");
    if (refused)
        message_send_failure(files->messages, &message);
    else
        message_send(files->messages, &message);
    console_tell_padding(padding, encoding->whole, refused);
}

// What was mended, as a message names it.
const char* const MENDED_WORDS[MENDED_KINDS] = {
    "UTF-16 (little-endian)", "UTF-16 (big-endian)",     "a UTF-8 byte order mark",    "a mail header",
    "'> ' quoting",           "lines ended by CR alone", "quoted-printable",           "blanks at line ends",
    "data lines joined",      "data lines re-wrapped",   "a signature below the data", "prose below the data",
};

// Says what a repair mended, as one line; nothing if it mended nothing.
void tell_repaired(const Files* files, const Repair* repair) {
    Message message;
    message_start(&message);
    message_add_name(&message, files->input_name);
    message_add(&message, ": repaired: ");
    bool any = false;
    for (int kind = 0; kind < MENDED_KINDS; ++kind) {
        if (!repair->mended[kind]) continue;
        if (any) message_add(&message, ", ");
        message_add(&message, MENDED_WORDS[kind]);
        any = true;
    }
    message_add(&message, "\n");
    if (any) message_send(files->messages, &message);
}

// Why a text can't be mended, after the line it names.
static_assert(LONGEST_NAME_LINE == 99, "the reason for a long name line names the longest");
const char* fault_reason(RepairFault fault) {
    switch (fault) {
        case RepairFault::LongName:
            return "the name line is longer than 99 characters";
        case RepairFault::NameControl:
            return "the name line holds a control character";
        case RepairFault::Strange:
            return "a character that no encoder writes in the data";
        case RepairFault::Lost:
            return "a character was lost: from this line on, the data's tokens don't come out whole";
        case RepairFault::ProseBetween:
            return "lines that are not data, with data after them";
        case RepairFault::BadEquals:
            return "an '=' that quoted-printable never writes";
        case RepairFault::QuotedPrintableUnsure:
            return "it can't be told whether its '=' are quoted-printable's: the data reads whole either way";
        case RepairFault::HalfCharacter:
            return "the UTF-16 text ends inside a character";
        default:
            return "";
    }
}

// Says why a repair failed, and first what it leaves, as --exact does.
void tell_unmendable(const Files* files, const Repair* repair, bool to_file) {
    Message message;
    message_start(&message);
    message_add_name(&message, files->input_name);
    message_add(&message, ": ");
    add_what_is_left(&message, files, to_file, repair->lines_given, " lines");
    if (repair->fault == RepairFault::Binary) {
        message_add(&message, "not an encoded text but ");
        message_add(&message, repair->binary_kind);
    } else if (repair->fault == RepairFault::NoName) {
        message_add(&message, "no encoded text: it has no name line");
    } else {
        message_add(&message, "line ");
        message_add_number(&message, repair->fault_line);
        message_add(&message, " can't be mended: ");
        message_add(&message, fault_reason(repair->fault));
    }
    message_add(&message, "\n");
    message_send_failure(files->messages, &message);
}

// The run's state from quelp_encode_start to its end, kept from one run to
// the next: a run ends by unwinding past any destructor (the page), or
// with the process.
struct EncodeRun {
    Messages messages;
    Options options;
    Files files;
    bool from_stream, to_file;
    std::string name_line;
    // A regular file's bytes from where it stood, or -1 for a stream.
    long long size;
    bool repairing;     // --repair: the repair's core asks, else the encoding's
    bool core_started;  // the encoding's core is started, once the name line is written where that comes first
    bool ending;        // the core has said End, and the output's first writes are still asked
    // The writes asked before the core's next step: the name line and its
    // end, where the output starts, then the text that started it.
    EncodingRequest waiting[3];
    int waiting_count, waiting_next;
};

EncodeRun run;
Encoding encoding;  // too big for the stack
Repair repair;      // so is this

void ask_to_write(const char* text, std::size_t size) {
    EncodingRequest& request = run.waiting[run.waiting_count++];
    request = EncodingRequest{EncodingStep::Write, nullptr, text, size, 0};
}

// Opens the output (a file named with -o, or standard output) and asks for
// the name line to be written, if one is given: a repair's text holds its own.
void start_output(Files* files, const Options* options, bool to_file, const std::string* name_line) {
    if (to_file) {
        files->output_name = options->output;
        // Judged once open, and only then emptied, so that a name swapped
        // for the input meanwhile can't empty it.
        files->output = file_open_write(options->output, Links::Follow);
        if (files->output == NO_FILE) fail_to_create(files->messages, files->output_name);
        keep_messages_out_of_output(files->messages, files->output);
        if (files_are_same(files->input, files->output)) fail_as_input(files->messages, files->output_name);
        if (file_is_stand_in(files->output)) fail_to_write(files->messages, files->output_name);
        if (!file_empty(files->output)) fail_to_create(files->messages, files->output_name);
    } else {
        files->output_name = STANDARD_OUTPUT;
        files->output = console_output();
        refuse_standard_output_as_input(files);
        if (file_is_stand_in(files->output)) fail_to_write(files->messages, files->output_name);
    }
    files->output_open = true;
    text_begins(files->messages);
    if (!name_line) return;
    const char* line_end = options->lf ? "\n" : "\r\n";
    ask_to_write(name_line->data(), name_line->size());
    ask_to_write(line_end, std::strlen(line_end));
}

void start_run_output() {
    start_output(&run.files, &run.options, run.to_file, run.repairing ? nullptr : &run.name_line);
}

// Starts the repair of the encoded text that the input holds (see
// encode/repair.h).
void start_repair() {
    refuse_the_input_as_output_early(&run.files, &run.options, run.to_file);
    RepairChoices choices;
    choices.width = run.options.width;
    choices.crlf = !run.options.lf;
    choices.name_line = run.options.name ? run.name_line.c_str() : nullptr;
    // A regular file is read twice, from where it stands: it is checked
    // through before anything is written.
    run.files.start = file_offset(run.files.input);
    run.size = run.files.start < 0 ? -1 : file_regular_size(run.files.input) - run.files.start;
    if (run.size > 0)
        repair_start_file(&repair, &choices, static_cast<std::uint64_t>(run.size));
    else
        repair_start_stream(&repair, &choices);
}

// Ends a repair once its core has said End.
[[noreturn]] void finish_repair() {
    Files* files = &run.files;
    if (repair.fault != RepairFault::None) {
        // As with --exact: text written to an output file this run opened is
        // taken back, and the status says that standard output's is not to
        // be used.
        if (files->output_open && run.to_file && !file_empty(files->output))
            fail_to_write(files->messages, files->output_name);
        tell_unmendable(files, &repair, run.to_file);
        end_run(1);
    }
    // A mended text always holds its name line, so the output is open.
    if (!files->output_open) start_run_output();
    close_output(files);
    if (run.from_stream && run.size > 0)
        (void)file_set_offset(files->input, files->start + static_cast<long long>(repair.position));
    tell_repaired(files, &repair);
    end_run(0);
}

// Starts the encoding of the input.
void start_encoding() {
    if (!run.options.name) run.name_line = name_line_text(&run.messages, base_name(run.options.input));
    if (run.options.exact) refuse_the_input_as_output_early(&run.files, &run.options, run.to_file);
    if (!run.options.exact) start_run_output();
}

// Starts the encoding's core once the name line, where the output is
// opened first, has been written.
void start_encoding_core() {
    EncodingChoices choices;
    choices.width = run.options.width;
    choices.crlf = !run.options.lf;
    choices.exact = run.options.exact;
    // A regular file is planned from where it stands, whether named or given
    // as standard input (`< file`), so that both give the same text; one
    // already part read is encoded from there on. A regular file that says
    // it has nothing left may still have bytes to read (some system files
    // do): it is read as a stream.
    run.files.start = file_offset(run.files.input);
    run.size = run.files.start < 0 ? -1 : file_regular_size(run.files.input) - run.files.start;
    if (run.size > 0)
        encoding_start_file(&encoding, &choices, static_cast<std::uint64_t>(run.size));
    else
        encoding_start_stream(&encoding, &choices);
}

// Once the encoding's core has said End: an --exact run that can't be
// exact fails; otherwise an output not yet open is opened, and its name
// line asked to be written, before the run ends (finish_encoding).
void end_encoding() {
    if (run.options.exact && encoding.padding > 0) {
        // Text already written to an output file this run opened is taken back;
        // what went to standard output is out of reach, and the status says
        // it is not to be used.
        if (run.files.output_open && run.to_file && !file_empty(run.files.output))
            fail_to_write(&run.messages, run.files.output_name);
        tell_padding(&run.files, &encoding, true, run.to_file);
        end_run(1);
    }
    if (!run.files.output_open) start_run_output();
}

[[noreturn]] void finish_encoding() {
    close_output(&run.files);
    // Standard input is left where a stream's reads would have left it, past
    // what was encoded, for whoever reads it next (`{ quelp-encode; cat; } <
    // file`). It was read at offsets, which leave the offset where the run
    // found it.
    if (run.from_stream && run.size > 0)
        (void)file_set_offset(run.files.input, run.files.start + static_cast<long long>(encoding.encoder.position));
    if (encoding.padding > 0) tell_padding(&run.files, &encoding, false, run.to_file);
    end_run(0);
}

// Carries out a read the run asks for: reads until all its bytes are in or
// the input ends, and returns the count, or -1 if a read failed.
long read_full(const EncodingRequest* request) {
    std::size_t got = 0;
    while (got < request->size) {
        unsigned char* into = request->bytes + got;
        std::size_t size = request->size - got;
        long now = request->step == EncodingStep::Read
                       ? file_read(run.files.input, into, size)
                       : file_read_at(run.files.input, into, size,
                                      static_cast<long long>(request->offset) + static_cast<long long>(got));
        if (now < 0) return -1;
        if (now == 0) break;
        got += static_cast<std::size_t>(now);
    }
    return static_cast<long>(got);
}

}  // namespace

void quelp_encode_start(int argc, char** argv) {
    process_start();
    console_use_raw_bytes();
    run.files = Files{};
    run.waiting_count = run.waiting_next = 0;
    run.ending = false;
    run.core_started = false;
    messages_start(&run.messages);
    run.options = read_options(&run.messages, argc, argv);
    const Options& options = run.options;
    run.from_stream = !options.input || std::strcmp(options.input, "-") == 0;
    run.to_file = options.output && std::strcmp(options.output, "-") != 0;
    run.repairing = options.repair;
    // Judged here by the names, and again on each file once it is open.
    keep_messages_out_of_input_named(&run.messages, options.input);
    keep_messages_out_of_output_named(&run.messages, options.output);
    if (run.from_stream && !options.name && !options.repair)
        fail_usage(&run.messages, "a name line is needed when reading standard input: use -n NAME");
    run.name_line.clear();
    if (options.name) run.name_line = name_line_text(&run.messages, options.name);

    Files& files = run.files;
    files.messages = &run.messages;
    files.input_name = run.from_stream ? STANDARD_INPUT : options.input;
    files.input = run.from_stream ? console_input() : file_open_read(options.input);
    files.output = NO_FILE;
    files.output_open = false;
    if (files.input == NO_FILE) fail_to_open(&run.messages, files.input_name);
    keep_messages_out_of_input(&run.messages, files.input);
    // A closed standard stream, which the null device stands in for, is not
    // an empty one: reading it, or writing the text into it, fails.
    if (file_is_stand_in(files.input)) fail_to_read(&run.messages, files.input_name);
    if (run.repairing)
        start_repair();
    else
        start_encoding();
}

EncodingRequest quelp_encode_next() {
    for (;;) {
        if (run.waiting_next < run.waiting_count) return run.waiting[run.waiting_next++];
        run.waiting_count = run.waiting_next = 0;
        if (!run.core_started) {
            run.core_started = true;
            if (!run.repairing) start_encoding_core();
        }
        if (run.ending) {
            if (run.repairing) finish_repair();
            finish_encoding();
        }
        EncodingRequest request = run.repairing ? repair_next(&repair) : encoding_next(&encoding);
        switch (request.step) {
            case EncodingStep::Read:
                return request;
            case EncodingStep::ReadAt:
                request.offset += static_cast<std::uint64_t>(run.files.start);
                return request;
            case EncodingStep::Write:
                if (run.files.output_open) return request;
                start_run_output();
                run.waiting[run.waiting_count++] = request;
                break;
            case EncodingStep::End:
                if (run.repairing) finish_repair();
                end_encoding();
                run.ending = true;
                break;
        }
    }
}

void quelp_encode_got(long count) {
    if (count < 0) fail_to_read(&run.messages, run.files.input_name);
    if (run.repairing)
        repair_got(&repair, static_cast<std::size_t>(count));
    else
        encoding_got(&encoding, static_cast<std::size_t>(count));
}

void quelp_encode_wrote(bool kept) {
    if (!kept) fail_to_write(&run.messages, run.files.output_name);
}

void run_quelp_encode(int argc, char** argv) {
    quelp_encode_start(argc, argv);
    for (;;) {
        EncodingRequest request = quelp_encode_next();
        if (request.step == EncodingStep::Write)
            quelp_encode_wrote(file_write(run.files.output, request.text, request.size));
        else
            quelp_encode_got(read_full(&request));
    }
}

void check_name_line(const char* name) {
    Messages messages;
    messages_start(&messages);
    name_line_text(&messages, name);
    end_run(0);
}
