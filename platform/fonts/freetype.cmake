# The glyph source of the Linux front ends: FreeType on the built-in Japanese
# font, which is compiled into the program as bytes. No font file is read at run
# time and no font is looked up on the system: FreeType alone, no fontconfig.
# Defines the library freetype_glyphs.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/fonts.cmake)
find_package(Freetype REQUIRED)

set(_velmoraq_font_source ${PROJECT_BINARY_DIR}/platform/fonts/embedded_font.cpp)
add_custom_command(
  OUTPUT ${_velmoraq_font_source}
  COMMAND ${CMAKE_COMMAND} -DFONT=${VELMORAQ_FONT_FILE} -DOUTPUT=${_velmoraq_font_source}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_font.cmake
  # The font's own rule may belong to another directory, whose target makes it.
  DEPENDS ${VELMORAQ_FONT_FILE} velmoraq_font ${CMAKE_CURRENT_LIST_DIR}/embed_font.cmake
  COMMENT "Compiling the Japanese font into the program"
  VERBATIM)

add_library(freetype_glyphs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/freetype_glyphs.cpp
  ${_velmoraq_font_source}
)
target_include_directories(freetype_glyphs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(freetype_glyphs PUBLIC display PRIVATE Freetype::Freetype)
velmoraq_warnings(freetype_glyphs)
