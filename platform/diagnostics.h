// Where the tool writes what only developers read: the numbered debug lines
// of the settings path and the upload, and the two "Warning:" lines printed
// when a port's line settings cannot be read or set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumo {

enum class FrameDirection { Sent, Received };

class Diagnostics {
public:
    virtual ~Diagnostics() = default;

    // Each frame written to the controller and each piece of its replies as
    // it is read, for a developer who follows the exchange; nothing here by
    // default.
    virtual void frame(FrameDirection, std::span<const std::uint8_t>) {}

    // The debugger output: each text is a complete line ending in '\n'.
    virtual void debug(std::string_view text) = 0;

    // The console (standard output), written exactly as given.
    virtual void console(std::string_view text) = 0;
};

}  // namespace lumo
