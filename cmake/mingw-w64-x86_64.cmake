# Cross-compiles for 64-bit Windows with Debian's mingw-w64 and runs the results under Wine.
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<deps prefix>
#
# <deps prefix> is the library prefix that scripts/windows-build prints. Libraries, headers and
# CMake packages are looked up only in the mingw sysroot and in CMAKE_PREFIX_PATH, never on the
# build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMBRIX_MINGW_HOST x86_64-w64-mingw32)
# The posix thread model: the win32 model of GCC 12 has no std::thread, std::mutex or std::future.
set(CMAKE_C_COMPILER ${OMBRIX_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBRIX_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBRIX_MINGW_HOST}-windres)
set(CMAKE_AR ${OMBRIX_MINGW_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${OMBRIX_MINGW_HOST}-ranlib CACHE FILEPATH "")

set(OMBRIX_MINGW_SYSROOT /usr/${OMBRIX_MINGW_HOST})
# The prefixes count as roots too; otherwise find_library would look for them inside the sysroot.
set(CMAKE_FIND_ROOT_PATH ${OMBRIX_MINGW_SYSROOT} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not fall back to the build machine's .pc files (they describe Linux libraries).
# Unless the caller chose otherwise, it sees the prefixes and the sysroot only.
if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
  set(_ombrix_pc_dirs "")
  foreach(_ombrix_prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND _ombrix_pc_dirs ${_ombrix_prefix}/lib/pkgconfig)
  endforeach()
  list(APPEND _ombrix_pc_dirs ${OMBRIX_MINGW_SYSROOT}/lib/pkgconfig)
  string(REPLACE ";" ":" _ombrix_pc_dirs "${_ombrix_pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${_ombrix_pc_dirs}")
endif()

# try_run, gtest_discover_tests and CTest start Windows programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
