/*
 * Debug text is converted to UTF-16 for the debugger; console text goes out as the bytes given,
 * flushed at once.
 */
#include "os/win32/debug_output.h"

#include <windows.h>

#include <cstdio>

#include "os/win32/wide_text.h"

namespace lumo {

void DebuggerDiagnostics::debug(std::string_view text) {
    OutputDebugStringW(toWide(text).c_str());
}

void DebuggerDiagnostics::console(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace lumo
