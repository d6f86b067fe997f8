# Cross-builds the Linux program for arm64 on Debian 12 with the
# g++-aarch64-linux-gnu compiler, against the arm64 development packages that
# multiarch installs beside the machine's own (dpkg --add-architecture arm64;
# tools/packages-test.txt names them):
#   cmake -S . -B build-arm64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_velmoraq_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_velmoraq_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_velmoraq_triplet}-g++)
set(CMAKE_AR ${_velmoraq_triplet}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${_velmoraq_triplet}-ranlib CACHE FILEPATH "Ranlib")
# The package's programs are stripped with this one (CPACK_STRIP_FILES): the
# machine's own strip does not know arm64 objects.
set(CMAKE_STRIP ${_velmoraq_triplet}-strip CACHE FILEPATH "Strip")

# Multiarch keeps the arm64 libraries in the machine's own tree, under
# /usr/lib/aarch64-linux-gnu, so there is no sysroot: the compiler looks there
# by itself, and CMake's searches look in lib/aarch64-linux-gnu of each prefix
# before lib/. Programs (pyftsubset, python3, wayland-scanner, gzip) are the
# build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE ${_velmoraq_triplet})

# pkg-config reads the arm64 descriptions and the architecture-independent
# ones, never the build machine's: with those, a missing arm64 package would
# quietly link an amd64 library and fail only at the link.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_velmoraq_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Cross-built tests run under qemu-user. qemu-aarch64 takes the arm64 loader
# that multiarch puts in /lib/ld-linux-aarch64.so.1 and the arm64 libraries
# the package depends on, from the same tree: a real arm64 Debian's. The
# cross compiler's copies in /usr/aarch64-linux-gnu (the -L option) would mix
# that loader with another build of the C library.
find_program(VELMORAQ_QEMU_AARCH64 qemu-aarch64)
if(VELMORAQ_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORAQ_QEMU_AARCH64})
endif()
