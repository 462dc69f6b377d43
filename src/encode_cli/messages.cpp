// quelp-encode's messages.
#include "encode_cli/messages.h"

#include "platform/platform.h"

void tell(const std::string& text) {
    // Nothing more can be said if standard error itself fails.
    (void)file_write(console_error(), text.data(), text.size());
}

void fail_on(const std::string& name, const std::string& reason) {
    tell("quelp-encode: " + (name.empty() ? "" : printable(name) + ": ") + reason + "\n");
    process_exit(1);
}

void fail_usage(const std::string& message) {
    tell("quelp-encode: " + message + "\nTry 'quelp-encode --help' for more information.\n");
    process_exit(1);
}

std::string printable(const std::string& name) {
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}
