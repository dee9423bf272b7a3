// lumo-cli: the Lumo Controller from the command line.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>

#include "cli/commands.h"
#include "os/linux/sysfs_port_list.h"
#include "os/posix/port_reservation.h"
#include "os/posix/posix_serial_line.h"
#include "os/posix/stream_diagnostics.h"

namespace {

// Debug lines are for developers: shown with --verbose only.
class QuietDiagnostics final : public lumo::Diagnostics {
public:
    void debug(std::string_view) override {}
    void console(std::string_view) override {}
};

std::atomic<int> g_stop_signal{0};

// The first Ctrl-C or SIGTERM asks the command to stop where the controller
// is left whole; a second one ends the program at once.
extern "C" void askToStop(int signal) {
    if (g_stop_signal.load() != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_stop_signal.store(signal);
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto verbose = std::find(args.begin(), args.end(), "--verbose");
    const bool is_verbose = verbose != args.end();
    if (is_verbose) {
        args.erase(verbose);
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "lumo-cli " << LUMO_VERSION << '\n';
        return 0;
    }
    lumo::StreamDiagnostics loud;
    QuietDiagnostics quiet;
    lumo::Diagnostics& diagnostics = is_verbose ? static_cast<lumo::Diagnostics&>(loud) : quiet;

    lumo::PosixSerialLineFactory lines;
    lumo::SteadyClock clock;
    lumo::SysfsPortList ports;
    lumo::PortReservation reservation;
    catchStopSignals();
    lumo::cli::CliContext context{lumo::DeviceContext{lines, clock, diagnostics},
                                  ports,
                                  lumo::PortNaming::deviceNames(),
                                  std::cout,
                                  std::cerr,
                                  ::isatty(STDOUT_FILENO) == 1,
                                  &g_stop_signal,
                                  [&reservation](const std::string& path, std::string& error) {
                                      return reservation.take(path, error);
                                  }};
    return lumo::cli::runCli(args, context);
}
