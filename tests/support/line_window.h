// The main window in a headless dialog on the real POSIX serial line, with a
// controller on a pseudo-terminal behind it (the simulated one, as a rule).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fakes/captured_diagnostics.h"
#include "fakes/recording_history.h"
#include "os/posix/posix_serial_line.h"
#include "support/window_fixture.h"

namespace lumo::test {

struct LineWindow {
    // Opens the window with the port `port_name` in its list and the update
    // files in its working folder.
    explicit LineWindow(const std::string& port_name, std::vector<FoundFile> update_files = {},
                        PortNaming naming = PortNaming::deviceNames());

    // Clicks Connect; true when the window connected.
    bool connect();
    // Clicks Load and lets the timer tick until the upload has ended.
    void load();
    // An upload runs while its timer ticks.
    bool uploading() const;

    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    FixedPortList ports;
    ListedUpdateFiles files;
    FakeClock dialog_clock;
    HeadlessHost host{dialog_clock};
    RecordingGraphics graphics;
    RecordingOpener opener;
    RecordingHistory history;  // every Load's record
    ROviderevidIri window;
    HeadlessDialog dialog;
};

}  // namespace lumo::test
