# Cross-builds the Windows front end (velmoraq.scr) on Debian 12 with the
# g++-mingw-w64-x86-64-posix compiler:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_velmoraq_mingw x86_64-w64-mingw32)
# The posix flavour: its libstdc++ has std::thread and std::mutex, which the
# win32 flavour lacks.
set(CMAKE_C_COMPILER ${_velmoraq_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_velmoraq_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_velmoraq_mingw}-windres)
set(CMAKE_AR ${_velmoraq_mingw}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${_velmoraq_mingw}-ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_STRIP ${_velmoraq_mingw}-strip CACHE FILEPATH "Strip")

set(CMAKE_FIND_ROOT_PATH /usr/${_velmoraq_mingw})
# Programs (pyftsubset, wine) come from the build machine; headers and
# libraries only from the Windows sysroot.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtime libraries go into every program, so a .scr (or a test) needs no
# DLL beside it: libgcc, libstdc++ and winpthread are linked statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Cross-built tests run through wine when it is there.
find_program(VELMORAQ_WINE NAMES wine wine64)
if(VELMORAQ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORAQ_WINE})
endif()
