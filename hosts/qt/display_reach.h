// Whether the display the desktop program would open answers, asked before
// Qt is started: Qt ends the program with an abort where it cannot open its
// display, and a person should rather read which display failed and what to
// do instead.
#pragma once

#include <string>

namespace lumo {

// What the environment names as the display, and whether anything answers.
struct DisplayReach {
    std::string named;  // "DISPLAY=:93, WAYLAND_DISPLAY=wayland-0"; empty where none is set
    bool answers = false;
};

// Asks the X server of DISPLAY (its socket, or its TCP port on another
// host) and the Wayland compositor of WAYLAND_DISPLAY.
DisplayReach reachDisplay();

}  // namespace lumo
