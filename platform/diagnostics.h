// Where the tool writes what only developers read: the numbered debug lines
// of the settings path and the upload, and the two "Warning:" lines printed
// when a port's line settings cannot be read or set.
#pragma once

#include <string_view>

namespace lumo {

class Diagnostics {
public:
    virtual ~Diagnostics() = default;

    // The debugger output: each text is a complete line ending in '\n'.
    virtual void debug(std::string_view text) = 0;

    // The console (standard output), written exactly as given.
    virtual void console(std::string_view text) = 0;
};

}  // namespace lumo
