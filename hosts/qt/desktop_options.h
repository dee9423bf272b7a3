// The desktop program's command line: the demo controller, extra ports, and
// the usual --help and --version.
#pragma once

#include <string>
#include <vector>

namespace lumo {

struct DesktopOptions {
    bool demo = false;
    bool help = false;
    bool version = false;
    bool no_history = false;         // keep no history of the uploads of this run
    std::vector<std::string> ports;  // devices to list beside the system's ports
    std::string error;               // a usage error; empty when the line is good
};

DesktopOptions parseDesktopOptions(const std::vector<std::string>& args);

// The name under which a device given with --port is listed: its name under
// /dev, or the path as given. A link (/dev/serial/by-id/...) is listed by
// its path: it is followed at each Connect (PortNaming::addLinkedPort).
std::string listedPortName(const std::string& path);
bool isPortLink(const std::string& path);

extern const char* const kDesktopUsage;

}  // namespace lumo
