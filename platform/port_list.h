// The serial ports the machine has, as the port list shows them: a name the
// user picks (COM3, ttyUSB0) and a description of the device behind it.
#pragma once

#include <string>
#include <vector>

namespace lumo {

struct PortEntry {
    std::string name;         // the port's name; empty entries are left out by the caller
    std::string description;  // the device's own name for the port
};

class PortList {
public:
    virtual ~PortList() = default;

    // The ports in the order the system lists them. False when the list
    // cannot be read at all; entries read before an error are kept.
    virtual bool read(std::vector<PortEntry>& ports) = 0;
};

}  // namespace lumo
