#pragma once

#include <QString>

// Registers the Japanese font built into the program (a subset holding only the
// characters it prints, plus printable ASCII) and appends it to the application
// font's families, so every window renders Japanese even where the system has
// no Japanese font. Needs a QGuiApplication; later calls return at once. Returns
// the font's family name, empty if the font could not be loaded.
QString RegisterJapaneseFont();
