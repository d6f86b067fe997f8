# Desktop services: event pump, pointer, screen-saver setting, instance check,
# message box, termination signals and the end of the process.
target_sources(platform_qt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/end_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_pump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screensaver_setting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/termination_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/termination_signals.h
  ${CMAKE_CURRENT_LIST_DIR}/x11_background.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_host_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_picture.cpp
)

# A host's window (xscreensaver's, a preview) is drawn into over a plain X
# connection of our own, so Qt itself need not talk to the display at all there.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORAQ_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(platform_qt PRIVATE PkgConfig::VELMORAQ_XCB)

# The engine's hand list has a member named slots, which Qt's keyword macros
# would swallow wherever an engine header follows a Qt one.
target_compile_definitions(platform_qt PUBLIC QT_NO_KEYWORDS)
