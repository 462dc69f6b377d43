// Text with its line ends as a Windows program or the encoder's CR LF
// writes them.
#pragma once

#include <string>

// `text` with each LF as CR LF.
inline std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}
