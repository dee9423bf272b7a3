// Delivers every message waiting on the test's thread, as a window's message
// loop would, and returns once none is left.
#pragma once

#include <windows.h>

namespace lumo::test {

inline void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace lumo::test
