// What the browser's platform layer adds for the page's entry (web/entry.cpp):
// which file the page chose as the input, and the word that a read of it
// failed. The page's worker does the rest: it answers each read and write a
// run asks for (the entry hands it the run's own buffers), takes the
// messages and the facts below as they come, and ends a run where
// process_exit is called.
#pragma once

#include <string>

// The input the page chose, known to the functions of platform.h by `name`
// (kept by the caller until the run ends): file_open_read opens it under
// that name and no other.
void browser_choose_input(const char* name);

// Tells the page that the read it was asked for failed, so that it can say
// why the run stopped (the run says that it did, in its own message).
void browser_tell_read_failed();

// Puts in `shown` the name as a message shows it, every character that must
// not reach a screen as it is a "?" (name_char_shown): the output's name
// as the page offers it, and the page's own names (the chosen file's).
void browser_show_name(const char* name, std::string* shown);

// The handles of the chosen input and of the output, as the page's worker
// knows them.
constexpr int BROWSER_INPUT = 3;
constexpr int BROWSER_OUTPUT = 4;
