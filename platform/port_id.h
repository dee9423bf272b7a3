// Which serial port a user means. On Windows a port is COM<n> and is opened as
// "\\.\COM<n>"; elsewhere it is a device name under /dev (ttyUSB0, pts/3).
// The connection status shows the port by its display name.
#pragma once

#include <map>
#include <set>
#include <string>

namespace lumo {

class PortId {
public:
    PortId() = default;

    // COM port n: opened as "\\.\COM<n>", shown as "COM<n>".
    static PortId comNumber(int n);

    // A device under /dev: opened as "/dev/<name>", shown as "<name>".
    static PortId deviceName(std::string name);

    // A device opened by its path and shown under a name of its own.
    static PortId named(std::string device_path, std::string display_name);

    const std::string& devicePath() const { return m_device_path; }
    const std::string& displayName() const { return m_display_name; }

    bool operator==(const PortId&) const = default;

private:
    PortId(std::string device_path, std::string display_name)
        : m_device_path(std::move(device_path)), m_display_name(std::move(display_name)) {}

    std::string m_device_path;
    std::string m_display_name;
};

// The name under /dev of a device's path ("ttyUSB0" for "/dev/ttyUSB0",
// "pts/3" for "/dev/pts/3"); empty for a path elsewhere.
std::string nameUnderDev(const std::string& path);

// How the port list names ports. The program chooses the rule when it
// starts: COM numbers on Windows, device names elsewhere; tests use both.
class PortNaming {
public:
    // "COM<n>": the number is read from the text after its first three
    // characters, as a decimal integer after optional white space and sign;
    // no digits give 0.
    static PortNaming comNumbers();
    // Names under /dev; a text that begins with '/' is a path of its own.
    static PortNaming deviceNames();

    // A port the system does not list, known by a name of its own (the demo
    // controller, a device given on the command line). Named ports come
    // before the rule.
    void addNamedPort(const std::string& name, const std::string& device_path);
    // A port given by a link that names a device by what it is, not where
    // it is plugged in (/dev/serial/by-id/...), listed under the link's path.
    // The link is followed anew each time the port is asked for, so that an
    // adapter plugged in again is found where it is now; the port is shown
    // by the name of the device reached.
    void addLinkedPort(const std::string& link_path);

    // The port that an item of the port list names.
    PortId portFor(const std::string& list_text) const;
    // A port named on a command line: "/dev/<name>" is that device, any
    // other path (absolute, or from the working folder: "./<name>",
    // "../<name>") is opened as it stands, anything else is a list text.
    PortId portForCommandLine(const std::string& text) const;

private:
    explicit PortNaming(bool com_numbers) : m_com_numbers(com_numbers) {}

    bool m_com_numbers;
    std::map<std::string, std::string> m_named;  // name to device path
    std::set<std::string> m_linked;              // links, each its own name
};

}  // namespace lumo
