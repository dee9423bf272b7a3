// How a person starts the desktop program on a virtual display, written so
// that it works as printed: by its name where the search path finds this very
// program, else by its whole path (a build in a source checkout), and with
// the package to install where xvfb-run is missing.
#pragma once

#include <string>

namespace lumo {

// The program as a shell would start it from any folder: "lumo_config", or
// its absolute path, quoted where it holds characters a shell would split.
std::string startableProgramName();

// The lines after "Start it on a desktop, or on a virtual display:".
std::string virtualDisplayHint();

}  // namespace lumo
