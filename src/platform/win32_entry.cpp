// The process's start and end on Windows: the system passes the arguments
// as UTF-16, and the program gets them as UTF-8, so that no name is lost to
// a code page; a run ends by ending the process.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(utf8_from_utf16(argv[i]));
    std::vector<char*> args;
    for (std::string& text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    return program_main(argc, args.data());
}

void process_exit(int status) { std::exit(status); }
