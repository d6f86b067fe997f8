#pragma once

#include <cstdint>
#include <span>

// The built-in Japanese font (platform/fonts/fonts.cmake), compiled into the
// program: an OpenType file, in memory for as long as the program runs.
std::span<const std::uint8_t> EmbeddedJapaneseFont();
