// Names on Windows: the system's UTF-16 and the UTF-8 the program holds
// them in. The UTF-8 is WTF-8, which also carries a lone surrogate, so that
// every name the system allows goes there and back unchanged.
#pragma once

#include <string>

std::string utf8_from_utf16(const wchar_t* text);
std::wstring utf16_from_utf8(const char* text);
