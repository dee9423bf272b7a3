// Which serial port a user means. On Windows a port is COM<n> and is opened as
// "\\.\COM<n>"; elsewhere it is a device name under /dev (ttyUSB0, pts/3).
// The connection status shows the port by its display name.
#pragma once

#include <string>

namespace lumo {

// How the port list names ports: "COM<n>" on Windows, device names elsewhere.
enum class PortNaming {
    ComNumbers,
    DeviceNames,
#ifdef _WIN32
    Native = ComNumbers,
#else
    Native = DeviceNames,
#endif
};

class PortId {
public:
    PortId() = default;

    // The port that an item of the port list names. With COM numbers the
    // number is read from the text after its first three characters, as a
    // decimal integer after optional white space and sign; no digits give 0.
    static PortId fromListText(const std::string& text, PortNaming naming = PortNaming::Native);

    // A port named on a command line: a path (from '/') is opened as it
    // stands, anything else is read as a port list text.
    static PortId fromCommandLine(const std::string& text);

    // COM port n: opened as "\\.\COM<n>", shown as "COM<n>".
    static PortId comNumber(int n);

    // A device under /dev: opened as "/dev/<name>", shown as "<name>".
    static PortId deviceName(std::string name);

    const std::string& devicePath() const { return m_device_path; }
    const std::string& displayName() const { return m_display_name; }

    bool operator==(const PortId&) const = default;

private:
    PortId(std::string device_path, std::string display_name)
        : m_device_path(std::move(device_path)), m_display_name(std::move(display_name)) {}

    std::string m_device_path;
    std::string m_display_name;
};

}  // namespace lumo
