// --quick, which every benchmark takes: a small run that shows each variant
// still works, measuring nothing.
#pragma once

#include <algorithm>
#include <string_view>

namespace lumo {

// Takes --quick out of the arguments; true when it was there.
inline bool takeQuick(int& argc, char** argv) {
    char** end = std::remove_if(argv + 1, argv + argc,
                                [](const char* arg) { return std::string_view(arg) == "--quick"; });
    const bool quick = end != argv + argc;
    argc = static_cast<int>(end - argv);
    return quick;
}

}  // namespace lumo
