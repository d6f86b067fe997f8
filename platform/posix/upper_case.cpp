#include "platform/posix/upper_case.h"

#include <locale.h>
#include <wctype.h>

namespace {

// Made once and kept: the case tables of a locale object are not the process's
// own locale, so nothing else in the program changes with it.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

// Latin-1 has two lower-case letters whose upper case lies outside it, and
// one (ß) that has no single upper-case letter.
char32_t Latin1UpperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c == 0xB5) return 0x39C;                               // micro sign: Greek capital mu
  if (c == 0xFF) return 0x178;                               // y with diaeresis
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // not the division sign
  return c;
}

char32_t UpperCase(char32_t c) {
  // Every switch is ASCII, which needs no case tables: loading them would cost
  // the running saver a fifth of a megabyte.
  if (c < 0x80) return Latin1UpperCase(c);
  const locale_t locale = Utf8Locale();
  if (locale == static_cast<locale_t>(nullptr)) return Latin1UpperCase(c);
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}
