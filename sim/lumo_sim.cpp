// lumo-sim: a simulated Lumo Controller on a pseudo-terminal.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "os/posix/standard_descriptors.h"
#include "sim/memory_dump.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

namespace {

// Written by the signal handler and read by main's wait loop; sig_atomic_t makes the store whole,
// and volatile makes the loop read it again on each turn.
volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

bool makeLink(const std::string& link, const std::string& target) {
    struct stat ignored {};
    // lstat looks at the link itself, so a link whose terminal is gone is still found and removed;
    // symlink would fail on a name that exists.
    if (::lstat(link.c_str(), &ignored) == 0) {
        // Only a link left by an earlier run is replaced, never a file.
        if (!S_ISLNK(ignored.st_mode) || ::unlink(link.c_str()) != 0) {
            return false;
        }
    }
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool dumpMemory(lumo::sim::SimulatedController& controller, const std::string& path) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    // The image is taken under the model's lock; the file is then written without holding it.
    const auto image = controller.withModel([](auto& model) { return lumo::sim::imageOf(model); });
    lumo::sim::writeDump(out, image);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    lumo::openMissingStandardDescriptors();
    lumo::sim::SimOptions options;
    std::string error;
    if (!lumo::sim::parseSimOptions({argv + 1, argv + argc}, options, error)) {
        std::cerr << "lumo-sim: " << error << "\nTry 'lumo-sim --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << lumo::sim::simUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "lumo-sim " << LUMO_VERSION << '\n';
        return 0;
    }

    // Set before the terminal and the link exist, so that a signal during a set-up that succeeds
    // still leads through the loop below to the dump and the link's removal.
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    lumo::sim::SimulatedController controller(options.controller, options.serve);
    if (!controller.ok()) {
        std::cerr << "lumo-sim: " << controller.error() << '\n';
        return 1;
    }
    if (!options.link_path.empty() && !makeLink(options.link_path, controller.slavePath())) {
        std::cerr << "lumo-sim: cannot make the link " << options.link_path << '\n';
        return 1;
    }
    // endl flushes, so a script reading through a pipe gets the path while the simulator keeps
    // running.
    std::cout << controller.slavePath() << std::endl;

    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Joins the serving thread, so the overruns and the dump below show a model that no longer
    // changes.
    controller.stop();
    // What ran past the 2018 build's receive buffer would have broken a real controller.
    controller.withModel([](auto& model) {
        for (const auto& overrun : model.overruns()) {
            std::cerr << "lumo-sim: " << lumo::sim::describe(overrun) << '\n';
        }
    });
    // A dump that fails sets the exit status but does not return, so the link is still removed.
    int status = 0;
    if (!options.dump_path.empty() && !dumpMemory(controller, options.dump_path)) {
        std::cerr << "lumo-sim: cannot write the dump " << options.dump_path << '\n';
        status = 1;
    }
    if (!options.link_path.empty()) {
        ::unlink(options.link_path.c_str());
    }
    return status;
}
