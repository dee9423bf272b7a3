# The browser build: Debian's emscripten, whose CMake platform file lives in
# its share folder. Packages are looked for only in emscripten's own sysroot;
# the top-level CMakeLists.txt lends the build machine's nlohmann-json headers.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Exceptions are caught, as everywhere else: the window's handlers catch
# what they meet, and nothing a handler meets may end the tool (emscripten
# leaves catching out unless asked, and a throw would stop the page).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
