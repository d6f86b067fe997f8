# The Japanese font every front end embeds, cut at build time out of Noto Sans
# CJK JP (Debian's fonts-noto-cjk) down to the characters of the program's texts
# (engine/program_texts.h, read again whenever it changes) plus printable ASCII,
# with pyftsubset from Debian's fonttools, and renamed so that the system's full
# face of the same name never stands in for it; the font's licence goes beside
# it. Defines VELMORAQ_FONT_FILE, VELMORAQ_FONT_LICENCE_FILE and the target
# velmoraq_font that makes them.

# The names in every directory that includes this file, the rules only once.
set(_velmoraq_font_dir ${PROJECT_BINARY_DIR}/platform/fonts)
set(VELMORAQ_FONT_FILE ${_velmoraq_font_dir}/velmoraq-jp.otf)
set(VELMORAQ_FONT_LICENCE_FILE ${_velmoraq_font_dir}/LICENSE-NotoSansCJK.txt)
include_guard(GLOBAL)
find_program(VELMORAQ_PYFTSUBSET pyftsubset REQUIRED)
find_program(VELMORAQ_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(VELMORAQ_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
    CACHE FILEPATH "Noto Sans CJK collection the built-in Japanese font is cut from")
set(VELMORAQ_CJK_FONT_LICENCE /usr/share/doc/fonts-noto-cjk/copyright
    CACHE FILEPATH "Licence of the Noto Sans CJK fonts")
set(_velmoraq_texts ${PROJECT_SOURCE_DIR}/engine/program_texts.h)
set(_velmoraq_font_text ${_velmoraq_font_dir}/subset-text.txt)
add_custom_command(
  OUTPUT ${_velmoraq_font_text}
  COMMAND ${CMAKE_COMMAND} -DTEXTS=${_velmoraq_texts} -DOUTPUT=${_velmoraq_font_text}
          -P ${CMAKE_CURRENT_LIST_DIR}/subset_text.cmake
  DEPENDS ${_velmoraq_texts} ${CMAKE_CURRENT_LIST_DIR}/subset_text.cmake
  COMMENT "Collecting the program's texts for the font subset"
  VERBATIM)
add_custom_command(
  OUTPUT ${VELMORAQ_FONT_FILE} ${VELMORAQ_FONT_LICENCE_FILE}
  # Font number 0 of the collection is the Japanese face.
  COMMAND ${VELMORAQ_PYFTSUBSET} ${VELMORAQ_CJK_FONT} --font-number=0
          --text-file=${_velmoraq_font_text} --unicodes=U+0020-007E
          --layout-features=* --output-file=${VELMORAQ_FONT_FILE}
  COMMAND ${VELMORAQ_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/rename_family.py ${VELMORAQ_FONT_FILE}
          "Velmoraq Japanese" VelmoraqJapanese-Regular
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMORAQ_CJK_FONT_LICENCE} ${VELMORAQ_FONT_LICENCE_FILE}
  DEPENDS ${_velmoraq_font_text} ${VELMORAQ_CJK_FONT} ${CMAKE_CURRENT_LIST_DIR}/rename_family.py
  COMMENT "Cutting the Japanese font subset"
  VERBATIM)
add_custom_target(velmoraq_font DEPENDS ${VELMORAQ_FONT_FILE} ${VELMORAQ_FONT_LICENCE_FILE})
