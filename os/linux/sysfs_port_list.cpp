#include "os/linux/sysfs_port_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "os/linux/usb_product.h"

namespace lumo {
namespace fs = std::filesystem;

namespace {

// The driver's name, empty when the tty has none we can read.
std::string driverOf(const fs::path& tty) {
    std::error_code ec;
    const fs::path driver = fs::read_symlink(tty / "device" / "driver", ec);
    return ec ? std::string() : driver.filename().string();
}

// A serial core port tells its UART type; 0 (unknown) is a placeholder
// without a UART. An 8250 port that does not tell is taken as a placeholder.
bool isPlaceholder(const fs::path& tty, const std::string& driver) {
    std::ifstream type(tty / "type");
    int value = 0;
    if (type >> value) {
        return value == 0;
    }
    return driver == "serial8250";
}

// Newer kernels put every serial core port under the generic driver "port".
std::string describe(const std::string& driver) {
    if (driver.empty()) {
        return "tty";
    }
    return driver == "port" ? "serial port" : driver;
}

}  // namespace

SysfsPortList::SysfsPortList(std::string tty_class_dir) : m_dir(std::move(tty_class_dir)) {}

bool SysfsPortList::read(std::vector<PortEntry>& ports) {
    std::error_code ec;
    fs::directory_iterator it(m_dir, ec);
    const bool readable = !ec;
    std::vector<PortEntry> found;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path tty = it->path();
        std::error_code exists_ec;
        if (!fs::exists(tty / "device", exists_ec)) {
            continue;  // a virtual terminal, not a port
        }
        const std::string driver = driverOf(tty);
        if (isPlaceholder(tty, driver)) {
            continue;
        }
        found.push_back({tty.filename().string(), describe(driver), usbProductOf(tty)});
    }
    std::sort(found.begin(), found.end(),
              [](const PortEntry& a, const PortEntry& b) { return a.name < b.name; });
    ports.insert(ports.end(), found.begin(), found.end());
    ports.insert(ports.end(), m_extra.begin(), m_extra.end());
    return readable;
}

}  // namespace lumo
