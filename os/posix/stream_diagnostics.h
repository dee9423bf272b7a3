// Diagnostics on POSIX: debug lines to standard error, console text to
// standard output.
#pragma once

#include "platform/diagnostics.h"

namespace lumo {

class StreamDiagnostics final : public Diagnostics {
public:
    void debug(std::string_view text) override;
    void console(std::string_view text) override;
};

}  // namespace lumo
