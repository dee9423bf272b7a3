# The browser build: Debian's emscripten, whose CMake platform file lives in
# its share folder. Packages are looked for only in emscripten's own sysroot;
# the top-level CMakeLists.txt lends the build machine's nlohmann-json headers.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
