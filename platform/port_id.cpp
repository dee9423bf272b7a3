#include "platform/port_id.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {

int comNumberOf(const std::string& text) {
    if (text.size() <= 3) {
        return 0;
    }
    const long long n = std::strtoll(text.c_str() + 3, nullptr, 10);
    return static_cast<int>(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
}

}  // namespace

PortId PortId::fromListText(const std::string& text, PortNaming naming) {
    return naming == PortNaming::ComNumbers ? comNumber(comNumberOf(text)) : deviceName(text);
}

PortId PortId::fromCommandLine(const std::string& text) {
    const std::string dev = "/dev/";
    if (text.rfind(dev, 0) == 0) {
        return deviceName(text.substr(dev.size()));
    }
    if (!text.empty() && text[0] == '/') {
        return PortId(text, text);
    }
    return fromListText(text);
}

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
