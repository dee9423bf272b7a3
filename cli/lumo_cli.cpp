// lumo-cli: the Lumo Controller from the command line.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/last_words.h"
#include "os/linux/sysfs_port_list.h"
#include "os/posix/child_program.h"
#include "os/posix/exchange_diagnostics.h"
#include "os/posix/fd_output.h"
#include "os/posix/history_file.h"
#include "os/posix/kept_choices_folder.h"
#include "os/posix/port_reservation.h"
#include "os/posix/posix_serial_line.h"
#include "os/posix/standard_descriptors.h"
#include "update/upload_history.h"

namespace {

// Debug lines are for developers: shown with --verbose only.
class QuietDiagnostics final : public lumo::Diagnostics {
public:
    void debug(std::string_view) override {}
    void console(std::string_view) override {}
};

std::atomic<int> g_stop_signal{0};

// The first Ctrl-C, SIGTERM or SIGHUP (a dropped SSH connection) asks the
// command to stop where the controller is left whole; a second Ctrl-C or
// SIGTERM ends the program at once. A second SIGHUP does not: a hang-up
// comes twice when the shell passes on the one it got, and nobody asked.
extern "C" void askToStop(int signal) {
    // The lumo-cli run for each of several ports, in a process group of its
    // own, hears every signal through this one.
    lumo::signalChildPrograms(signal);
    if (g_stop_signal.load() == 0) {
        g_stop_signal.store(signal);
    } else if (signal != SIGHUP) {
        // What the controller may hold and how to repair it, said and
        // recorded as prepared before the work began.
        lumo::cli::writeLastWords();
        lumo::PosixHistoryFile::appendPreparedLine();
        // A terminal opened as a port is left as it was found, even now.
        lumo::PosixSerialLine::giveBackOpenLines();
        lumo::PortReservation::removeHeldLockFile();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // A reader that went away (| head) makes a write fail, not the program
    // end in the middle of an upload.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// Removes an option that any command may carry, wherever it stands; true
// when it was there.
bool takeAnywhere(std::vector<std::string>& args, const std::string& option) {
    const auto found = std::find(args.begin(), args.end(), option);
    if (found == args.end()) {
        return false;
    }
    args.erase(found);
    return true;
}

// Removes every "--port=NAME" wherever it stands; the names, in order.
std::vector<std::string> takePortsGiven(std::vector<std::string>& args) {
    const std::string option = "--port=";
    std::vector<std::string> names;
    std::erase_if(args, [&](const std::string& arg) {
        if (!arg.starts_with(option)) {
            return false;
        }
        names.push_back(arg.substr(option.size()));
        return true;
    });
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    lumo::openMissingStandardDescriptors();
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool is_verbose = takeAnywhere(args, "--verbose");
    const bool no_history = takeAnywhere(args, lumo::kNoHistoryOption);
    lumo::ExchangeDiagnostics loud;
    QuietDiagnostics quiet;
    lumo::Diagnostics& diagnostics = is_verbose ? static_cast<lumo::Diagnostics&>(loud) : quiet;

    lumo::PosixSerialLineFactory lines;
    lumo::SteadyClock clock;
    lumo::SysfsPortList ports;
    // Ports the system does not list (a simulated controller) are listed
    // with the rest where given, for 'ports' and auto.
    for (const std::string& name : takePortsGiven(args)) {
        ports.addExtraPort({name, "given with --port"});
    }
    lumo::PortReservation reservation;
    lumo::PosixHistoryFile history = lumo::PosixHistoryFile::ofUser();
    lumo::PosixKeptChoicesFolder kept_choices = lumo::PosixKeptChoicesFolder::ofUser();
    catchStopSignals();
    lumo::FdOutput out_writer(STDOUT_FILENO, "standard output");
    lumo::FdOutput err_writer(STDERR_FILENO, "standard error");
    std::ostream out(&out_writer);
    std::ostream err(&err_writer);
    const bool keep_history =
        !no_history && !lumo::historyTurnedOff(std::getenv(lumo::kNoHistoryVariable));
    lumo::cli::CliContext context{lumo::DeviceContext{lines, clock, diagnostics},
                                  ports,
                                  lumo::PortNaming::deviceNames(),
                                  out,
                                  err,
                                  ::isatty(STDOUT_FILENO) == 1,
                                  &g_stop_signal,
                                  [&reservation](const std::string& path, std::string& error) {
                                      return reservation.take(path, error);
                                  },
                                  [&out_writer, &err_writer] {
                                      const std::string lost = out_writer.failure();
                                      return lost.empty() ? err_writer.failure() : lost;
                                  },
                                  LUMO_VERSION,
                                  &history,
                                  keep_history};
    context.kept_choices = &kept_choices;
    if (winsize size{}; context.out_is_terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        context.out_columns = size.ws_col;
    }
    context.program_path = "/proc/self/exe";
    context.release_port = [&reservation] { reservation.release(); };
    context.reader_gone = [&out_writer] { return out_writer.readerGone(); };
    // A lumo-cli started for one of several ports tells its messages and
    // its result to the one that started it.
    std::unique_ptr<lumo::FdOutput> result_writer;
    std::unique_ptr<std::ostream> result;
    if (const char* fd = std::getenv(lumo::cli::kResultVariable);
        fd != nullptr && std::string(fd) == std::to_string(lumo::kChildResultFd) &&
        ::fcntl(lumo::kChildResultFd, F_GETFD) != -1) {
        result_writer = std::make_unique<lumo::FdOutput>(lumo::kChildResultFd, "the result");
        result = std::make_unique<std::ostream>(result_writer.get());
        context.result = result.get();
        if (const char* digest = std::getenv(lumo::cli::kCheckedFileVariable)) {
            context.checked_file_digest = digest;
        }
    }
    return lumo::cli::runCli(args, context);
}
