// The serial ports Windows has registered: the values of
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, each a port name (its
// data, COM3) and the device's name for it (the value's name).
#pragma once

#include "platform/port_list.h"

namespace lumo {

class RegistryPortList final : public PortList {
public:
    bool read(std::vector<PortEntry>& ports) override;
};

}  // namespace lumo
