// The serial ports of a Linux machine, from /sys/class/tty: every tty with a
// device behind it, except the 8250 placeholders that have no UART, each
// with its driver and, for a USB adapter, its product name. Ports a caller
// adds (a simulated controller) are listed too.
#pragma once

#include <string>
#include <vector>

#include "platform/port_list.h"

namespace lumo {

class SysfsPortList final : public PortList {
public:
    explicit SysfsPortList(std::string tty_class_dir = "/sys/class/tty");

    void addExtraPort(PortEntry port) { m_extra.push_back(std::move(port)); }
    bool read(std::vector<PortEntry>& ports) override;

private:
    std::string m_dir;
    std::vector<PortEntry> m_extra;
};

}  // namespace lumo
