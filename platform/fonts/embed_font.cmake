# Writes a C++ source that holds the bytes of the built-in font, for the front
# ends that open it from memory: the program then reads no font file at run time
# and cannot be given another one.
#
# Usage: cmake -DFONT=<font file> -DOUTPUT=<C++ source> -P embed_font.cmake
if(NOT FONT OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DFONT=<font file> -DOUTPUT=<C++ source> -P embed_font.cmake")
endif()
if(NOT EXISTS "${FONT}")
  message(FATAL_ERROR "embed_font.cmake: no such file: ${FONT}")
endif()

file(READ "${FONT}" hex HEX)
if(hex STREQUAL "")
  message(FATAL_ERROR "embed_font.cmake: ${FONT} is empty")
endif()
# An array, not a string literal: a compiler need not take a literal longer than
# 64 KB, and the pedantic warnings say so.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Twelve to a line.
string(REPEAT "0x..," 12 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
string(REGEX REPLACE "[ \n]+$" "" bytes "${bytes}")
get_filename_component(font_name "${FONT}" NAME)

file(WRITE "${OUTPUT}" "// Made from ${font_name} by platform/fonts/embed_font.cmake at build time.

#include \"platform/fonts/embedded_font.h\"

namespace {

constexpr std::uint8_t kFontBytes[] = {
    ${bytes}
};

}  // namespace

std::span<const std::uint8_t> EmbeddedJapaneseFont() { return kFontBytes; }
")
