# The Windows build's tests, included by tests/CMakeLists.txt before any suite is
# added: the emulator below is taken by each test program as it is made.
#
# Debian has no GoogleTest built for mingw-w64, so it is built here from the
# sources of the googletest package. On a Linux machine every test program runs
# under Wine, in a prefix of this build's own that the first test makes
# (windows/run_under_wine.sh); `run_under_wine.sh --remove <build>/wine-tests`
# removes it.

set(VELMORAQ_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources to build for the target (Debian package googletest)")
if(NOT EXISTS ${VELMORAQ_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VELMORAQ_GOOGLETEST_SOURCE_DIR}: "
                      "install the Debian package googletest")
endif()
# gtest and gtest_main only, kept out of `install`. SYSTEM keeps our -Werror off
# their headers, as the imported targets of find_package(GTest) do natively.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORAQ_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  find_program(VELMORAQ_WINE_FOR_TESTS wine)
  if(NOT VELMORAQ_WINE_FOR_TESTS)
    message(WARNING "wine is not installed: ctest cannot run the Windows test programs here")
  endif()
  set(VELMORAQ_WINE_TEST_STATE ${CMAKE_BINARY_DIR}/wine-tests)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/windows/run_under_wine.sh ${VELMORAQ_WINE_TEST_STATE})
endif()

# Programs that ask Windows what the end-to-end test cannot see from X, and
# that end the saver as other programs and the desktop do.
foreach(helper IN ITEMS probe rival)
  add_executable(velmoraq-wine-${helper} ${CMAKE_CURRENT_LIST_DIR}/windows/wine_${helper}.cpp)
  target_compile_definitions(velmoraq-wine-${helper} PRIVATE UNICODE _UNICODE)
  target_link_options(velmoraq-wine-${helper} PRIVATE -municode)
  velmoraq_warnings(velmoraq-wine-${helper})
endforeach()

# The real velmoraq.scr under Wine on a private X server, in a prefix of its own.
if(TARGET velmoraq AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  add_test(NAME windows_wine_end_to_end
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows/wine_end_to_end.sh
                   $<TARGET_FILE:velmoraq> $<TARGET_FILE:velmoraq-wine-probe>
                   $<TARGET_FILE:velmoraq-wine-rival>)
  set_tests_properties(windows_wine_end_to_end PROPERTIES TIMEOUT 180)
  # The installer (packaging/windows), installed and removed silently and
  # interactively. It skips where makensis was missing, and fails there in CI.
  add_test(NAME windows_installer_end_to_end
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows/installer_end_to_end.sh
                   ${PROJECT_BINARY_DIR}/velmoraq-setup.exe $<TARGET_FILE:velmoraq>
                   $<TARGET_FILE:velmoraq-wine-probe> ${PROJECT_VERSION})
  set_tests_properties(windows_installer_end_to_end PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()

# The README's pictures, made by tools/make-screenshots from this build's
# velmoraq.scr and the native build's velmoraq, which tools/test-all builds
# first: 77 when there is none, outside CI.
if(TARGET velmoraq AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(VELMORAQ_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build
      CACHE PATH "The native build whose velmoraq the README's pictures are made from")
  add_test(NAME windows_screenshots_end_to_end
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows/screenshots_end_to_end.sh
                   ${VELMORAQ_NATIVE_BUILD_DIR} $<TARGET_FILE_DIR:velmoraq>)
  # A game takes a minute or two, the Wine prefix half a minute.
  set_tests_properties(windows_screenshots_end_to_end PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
