/*
 * Writes text by its length, so it needs no terminator, and flushes at once so that nothing
 * lingers in a buffer.
 */
#include "os/posix/stream_diagnostics.h"

#include <cstdio>

namespace lumo {

void StreamDiagnostics::debug(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void StreamDiagnostics::console(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace lumo
