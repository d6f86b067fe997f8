#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Outside text (an argument, an environment variable, a library's message) as
// one of the program's lines may show it: every control character, the escape
// that starts a terminal's sequences among them, becomes '?', so the text can
// neither move the cursor, recolour the terminal nor break the line; and past
// `longest` bytes it is cut, with "..." after, so that a megabyte of it still
// gives a short line.
std::string ShownText(std::string_view text, std::size_t longest);

// The same in quotes, cut past 40 bytes: enough to recognise what was given.
std::string Quoted(std::string_view text);
