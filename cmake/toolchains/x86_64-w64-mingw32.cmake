# The Windows program and its tests for 64 bits, to run under wine64 where
# the machine runs no 32-bit programs.
set(LUMO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
