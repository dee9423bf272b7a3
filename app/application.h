// CRedivozodeApp: starts the tool and runs the main window until it ends.
#pragma once

#include "app/main_window.h"

namespace lumo {

class CRedivozodeApp {
public:
    // Runs the main window modally and always answers false: the program
    // ends when the window is closed.
    bool InitInstance(const WindowServices& services);
};

}  // namespace lumo
