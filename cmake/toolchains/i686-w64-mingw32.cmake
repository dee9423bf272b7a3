# The Windows product: a 32-bit program.
set(LUMO_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# SSE2 arithmetic: the speed conversions round as on every other build,
# without the x87 unit's extra precision.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
