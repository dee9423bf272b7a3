// lumo-cli: the controller's jobs from a shell, on the same core as the
// window: the same frames, probe, settings exchange, catalogue rules and
// upload engine.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "device/device_context.h"
#include "platform/port_id.h"
#include "platform/port_list.h"

namespace lumo::cli {

namespace exit_code {
inline constexpr int kOk = 0;
inline constexpr int kUsage = 2;         // bad command, option, value or update file
inline constexpr int kNoController = 3;  // the port is missing or busy, or nothing answers
inline constexpr int kRefused = 4;       // the controller refused the settings
inline constexpr int kUploadFailed = 5;
inline constexpr int kUploadWarnings = 6;  // finished, but the bootloader kept its own area
}  // namespace exit_code

struct CliContext {
    DeviceContext device;
    PortList& ports;
    PortNaming naming;  // how a port argument names its port
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false;  // draw a progress bar rather than lines
};

// Runs one command line (without the program name); answers the exit status.
int runCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace lumo::cli
