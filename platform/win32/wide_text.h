#pragma once

#include <string>
#include <string_view>

// Text between the desktop's UTF-16 and the program's UTF-8.

// A lone surrogate becomes U+FFFD, so any command line is some text.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// What follows the program's own name on a command line as GetCommandLineW
// gives it: the name ends at the first blank outside double quotes (a quoted
// path may hold blanks), and the blanks after it only separate it.
std::wstring_view CommandTail(std::wstring_view commandLine);

// The desktop's own upper case of one character, mapped in its UTF-16 form as
// the desktop maps text; a code point that has no UTF-16 form stays as it is.
char32_t DesktopUpperCase(char32_t c);
