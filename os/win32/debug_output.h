// Diagnostics on Windows: debug lines to the debugger (OutputDebugStringW),
// console text to standard output.
#pragma once

#include "platform/diagnostics.h"

namespace lumo {

class DebuggerDiagnostics final : public Diagnostics {
public:
    void debug(std::string_view text) override;
    void console(std::string_view text) override;
};

}  // namespace lumo
