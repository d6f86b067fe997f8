#pragma once

// The upper-case letter of c by the full Unicode case mapping, as the C.UTF-8
// locale gives it; c itself when it has no single upper-case letter (ß, 𝐚).
// Where that locale is missing, ASCII and Latin-1 letters are still mapped.
char32_t UpperCase(char32_t c);

// The same mapping for ASCII and Latin-1 letters alone, all that is left when
// the locale is missing.
char32_t Latin1UpperCase(char32_t c);
