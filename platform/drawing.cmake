# The image surface and the built-in Japanese font.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/japanese_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resizing_surface.cpp
)

# The Japanese font is cut at build time out of Noto Sans CJK JP (Debian's
# fonts-noto-cjk) down to the characters the program prints plus printable
# ASCII, with pyftsubset from Debian's fonttools; the font's licence goes beside it.
find_program(VELMORAQ_PYFTSUBSET pyftsubset REQUIRED)
set(VELMORAQ_CJK_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
    CACHE FILEPATH "Noto Sans CJK collection the built-in Japanese font is cut from")
set(VELMORAQ_CJK_FONT_LICENCE /usr/share/doc/fonts-noto-cjk/copyright
    CACHE FILEPATH "Licence of the Noto Sans CJK fonts")
set(_velmoraq_font_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(_velmoraq_font ${_velmoraq_font_dir}/velmoraq-jp.otf)
set(_velmoraq_font_text ${CMAKE_CURRENT_LIST_DIR}/fonts/subset-text.txt)
add_custom_command(
  OUTPUT ${_velmoraq_font} ${_velmoraq_font_dir}/LICENSE-NotoSansCJK.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_velmoraq_font_dir}
  # Font number 0 of the collection is the Japanese face.
  COMMAND ${VELMORAQ_PYFTSUBSET} ${VELMORAQ_CJK_FONT} --font-number=0
          --text-file=${_velmoraq_font_text} --unicodes=U+0020-007E
          --layout-features=* --output-file=${_velmoraq_font}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMORAQ_CJK_FONT_LICENCE} ${_velmoraq_font_dir}/LICENSE-NotoSansCJK.txt
  DEPENDS ${_velmoraq_font_text} ${VELMORAQ_CJK_FONT}
  COMMENT "Cutting the Japanese font subset"
  VERBATIM)
set_source_files_properties(${_velmoraq_font} PROPERTIES QT_RESOURCE_ALIAS velmoraq-jp.otf)
qt_add_resources(platform velmoraq_fonts
  PREFIX /velmoraq/fonts
  BASE ${_velmoraq_font_dir}
  FILES ${_velmoraq_font})
