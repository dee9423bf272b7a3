// Diagnostics for lumo-cli --verbose: the debug lines and the exchange with
// the controller on standard error, each frame on a line of its own with the
// seconds since the program started, the console text on standard output.
#pragma once

#include <chrono>

#include "platform/diagnostics.h"

namespace lumo {

class ExchangeDiagnostics final : public Diagnostics {
public:
    // "   0.012 tx 55 00 00 00 00 00 00 00 00 00": the time in seconds to the
    // millisecond, tx for a frame sent, rx for bytes received, each byte in
    // hexadecimal.
    void frame(FrameDirection direction, std::span<const std::uint8_t> bytes) override;
    void debug(std::string_view text) override;
    void console(std::string_view text) override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace lumo
