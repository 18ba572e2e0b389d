# mingw-common.cmake -- what the MinGW-w64 toolchain files share (set VORELK_MINGW_TARGET first)
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model gives GoogleTest and the standard library their threads;
# -static keeps its winpthread, like libgcc and libstdc++, inside the program.
set(CMAKE_C_COMPILER "${VORELK_MINGW_TARGET}-gcc-posix")
set(CMAKE_CXX_COMPILER "${VORELK_MINGW_TARGET}-g++-posix")
set(CMAKE_RC_COMPILER "${VORELK_MINGW_TARGET}-windres")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A release program carries no symbols: nothing on Windows reads them.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

set(CMAKE_FIND_ROOT_PATH "/usr/${VORELK_MINGW_TARGET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine; which loader depends on the host (pass
# -DVORELK_WINE=... to choose). Tests are listed when ctest runs, not while
# building, so a build needs neither Wine nor a display.
set(VORELK_WINE wine CACHE STRING "Wine loader that runs the cross-built test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR "${VORELK_WINE}")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# A Windows program's folder holds the program itself, beside its papers: no
# bin/ below it, in an install as in the zip. Set here, before the install rules
# are read (a normal variable, so it also holds over an existing cache).
set(CMAKE_INSTALL_BINDIR .)
