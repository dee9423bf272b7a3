// lumo-cli: the Lumo Controller from the command line.
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "platform/posix/posix_serial_line.h"
#include "platform/posix/stream_diagnostics.h"
#include "platform/posix/sysfs_port_list.h"

namespace {

// Debug lines are for developers: shown with --verbose only.
class QuietDiagnostics final : public lumo::Diagnostics {
public:
    void debug(std::string_view) override {}
    void console(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto verbose = std::find(args.begin(), args.end(), "--verbose");
    const bool is_verbose = verbose != args.end();
    if (is_verbose) {
        args.erase(verbose);
    }
    lumo::StreamDiagnostics loud;
    QuietDiagnostics quiet;
    lumo::Diagnostics& diagnostics = is_verbose ? static_cast<lumo::Diagnostics&>(loud) : quiet;

    lumo::PosixSerialLineFactory lines;
    lumo::SteadyClock clock;
    lumo::SysfsPortList ports;
    lumo::cli::CliContext context{lumo::DeviceContext{lines, clock, diagnostics}, ports,
                                  lumo::PortNaming::deviceNames(), std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1};
    return lumo::cli::runCli(args, context);
}
