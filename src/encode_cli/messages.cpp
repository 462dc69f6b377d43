// quelp-encode's messages.
#include "encode_cli/messages.h"

#include <cstring>

#include "platform/platform.h"

void message_start(Message* message) {
    message->size = 0;
    message_add(message, "quelp-encode: ");
}

void message_add(Message* message, const char* text) {
    std::size_t room = sizeof message->text - message->size;
    std::size_t size = std::strlen(text);
    if (size > room) size = room;
    std::memcpy(message->text + message->size, text, size);
    message->size += size;
}

void message_add_name(Message* message, const char* name) {
    for (const char* c = name; *c != '\0' && message->size < sizeof message->text; ++c) {
        bool control = static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f;
        message->text[message->size++] = control ? '?' : *c;
    }
}

void message_add_number(Message* message, unsigned long long number) {
    char digits[24];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    message_add(message, digits + at);
}

void message_send(const Message* message) {
    // Nothing more can be said if standard error itself fails.
    (void)file_write(console_error(), message->text, message->size);
}

namespace {

void send_about(const char* label, const char* name, const char* reason) {
    Message message;
    message_start(&message);
    message_add(&message, label);
    if (name && *name != '\0') {
        message_add_name(&message, name);
        message_add(&message, ": ");
    }
    message_add(&message, reason);
    message_add(&message, "\n");
    message_send(&message);
}

}  // namespace

void fail_on(const char* name, const char* reason) {
    send_about("", name, reason);
    process_exit(1);
}

void warn_on(const char* name, const char* reason) { send_about("warning: ", name, reason); }

void fail_usage(const char* before, const char* word, const char* after) {
    Message message;
    message_start(&message);
    message_add(&message, before);
    if (word) message_add_name(&message, word);
    message_add(&message, after);
    message_add(&message, "\nTry 'quelp-encode --help' for more information.\n");
    message_send(&message);
    process_exit(1);
}
