# mingw-x86_64.cmake -- toolchain for 64-bit Windows with Debian's MinGW-w64 (x86_64-w64-mingw32)
# The same sources as the 32-bit build; it lets Wine check them on a host whose
# kernel runs no 32-bit code.
set(VORELK_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
