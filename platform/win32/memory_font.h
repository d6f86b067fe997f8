#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// The Japanese font built into the program (a subset of Noto Sans CJK JP with
// only the characters it prints, plus printable ASCII). It is added for this
// process alone, from the program's own resources, so windows render Japanese
// even where the system has no Japanese font; nothing else picks it by itself,
// so every window that shows Japanese selects it by name.

// Adds the font once; later calls return at once. Returns its family name,
// empty (with a line on stderr) when it could not be added.
const std::wstring& LoadBuiltInFont();

// The built-in face at this em height in device pixels, antialiased; the
// system's own face when the built-in one is missing. The caller owns it.
HFONT CreateBuiltInFont(int emPx);

// The family name (name ID 1, in the Windows platform's US English record,
// else its first) of an OpenType file; empty when the file has none.
std::wstring OpenTypeFamilyName(const unsigned char* data, std::size_t size);
