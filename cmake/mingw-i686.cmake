# mingw-i686.cmake -- toolchain for 32-bit Windows with Debian's MinGW-w64 (i686-w64-mingw32)
set(VORELK_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
