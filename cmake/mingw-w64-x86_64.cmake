# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix thread model, which
# std::thread and Qt need). Programs built here run on the build machine through Wine, so
# CMake can start the icon renderer and CTest the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELMORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELMORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELMORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELMORA_MINGW_TRIPLET}-windres)

# Headers, libraries and packages only from the mingw tree and the roots given on the command
# line (-DCMAKE_FIND_ROOT_PATH=<cross-built Qt>;<GoogleTest>), never the build machine's;
# build tools from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZELMORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZELMORA_WINE NAMES wine wine64)
if(ZELMORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELMORA_WINE})
endif()
