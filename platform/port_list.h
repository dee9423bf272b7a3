// The serial ports the machine has, as the port list shows them: a name the
// user picks (COM3, ttyUSB0), a description of the device behind it and,
// for a USB adapter, the product name the adapter gives itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumo {

struct PortEntry {
    std::string name;         // the port's name; empty entries are left out by the caller
    std::string description;  // the device's own name for the port
    // The adapter's product name ("FT232R USB UART"): one line of printable
    // UTF-8 text of at most kMaxProductLength characters; empty when the
    // port tells none, and when an entry is written as {name, description}.
    std::string product = {};
};

// A longer product name is cut to this many characters, the last of them an
// ellipsis, so that no device can flood the port list.
inline constexpr std::size_t kMaxProductLength = 40;

// What stands for the part of a text that is left out: "…".
inline constexpr const char* kEllipsis = "\u2026";

class PortList {
public:
    virtual ~PortList() = default;

    // The ports in the order the system lists them. False when the list
    // cannot be read at all; entries read before an error are kept.
    virtual bool read(std::vector<PortEntry>& ports) = 0;
};

}  // namespace lumo
