# The image surface and the built-in Japanese font.
target_sources(platform_qt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/japanese_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resizing_surface.cpp
)

include(${PROJECT_SOURCE_DIR}/platform/fonts/fonts.cmake)
set_source_files_properties(${VELMORAQ_FONT_FILE} PROPERTIES QT_RESOURCE_ALIAS velmoraq-jp.otf)
qt_add_resources(platform_qt velmoraq_fonts
  PREFIX /velmoraq/fonts
  BASE ${PROJECT_BINARY_DIR}/platform/fonts
  FILES ${VELMORAQ_FONT_FILE})
