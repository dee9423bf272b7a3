// The lumo-sim command line.
#pragma once

#include <string>
#include <vector>

#include "sim/controller_model.h"
#include "sim/pty_server.h"

namespace lumo::sim {

struct SimOptions {
    ControllerOptions controller;
    ServeOptions serve;
    std::string link_path;  // a symbolic link to the slave, removed at exit
    std::string dump_path;  // memory written here at exit
    bool help = false;
    bool version = false;  // lumo-sim's own, not the simulated controller's
};

// Reads the arguments after the program name; on a mistake returns false
// and says what is wrong in `error`.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

const char* simUsage();

}  // namespace lumo::sim
