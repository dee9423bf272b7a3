#include "platform/port_id.h"

#include <cstdio>

namespace lumo {

PortId PortId::comNumber(int n) {
    // The device name is formatted into a 128-character buffer, as the port
    // has always been opened.
    char device[128];
    std::snprintf(device, sizeof device, "\\\\.\\COM%d", n);
    return PortId(device, "COM" + std::to_string(n));
}

PortId PortId::deviceName(std::string name) {
    return PortId("/dev/" + name, name);
}

}  // namespace lumo
