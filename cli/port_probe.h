// Finding the controllers among the ports: each port asked with the harmless
// queries of Connect (ReadInfo, the settings read), never written to, and
// given back as it was found. A port held by another program is left alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "platform/port_list.h"

namespace lumo::cli {

// What one port gave.
struct PortFinding {
    PortEntry port;
    std::string problem;   // why no controller answered; empty when one did
    std::string identity;  // "Bootloader: 0102, Device ID: 0A55 Soft: 05"
    std::string bootloader;
    std::string device_id;
    std::optional<int> software;  // where the settings were read

    bool found() const { return problem.empty(); }
};

// What stands for a port where a controller answers.
inline constexpr const char* kAutoPort = "auto";

// The ports the system lists, with a name each.
std::vector<PortEntry> listedPorts(CliContext& c);

// Asks each port, one after the other.
std::vector<PortFinding> probePorts(const std::vector<PortEntry>& ports, CliContext& c);

// The one listed port where a controller answers; empty, after saying on
// the error stream what was found, when none or more than one does.
std::string autoPort(CliContext& c);

}  // namespace lumo::cli
