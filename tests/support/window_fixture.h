// The main window in a headless dialog, with a controller played by the
// simulated controller's model behind a scripted line and a fake clock.
#pragma once

#include <vector>

#include "app/main_window.h"
#include "fakes/headless_dialog.h"
#include "fakes/model_line.h"
#include "fakes/recording_graphics.h"
#include "fakes/recording_history.h"
#include "sim/controller_model.h"
#include "support/device_fixture.h"

namespace lumo::test {

class FixedPortList final : public PortList {
public:
    bool read(std::vector<PortEntry>& ports) override {
        ++reads;
        ports = entries;
        return readable;
    }

    std::vector<PortEntry> entries{{"ttyUSB0", "ftdi_sio"}};
    bool readable = true;
    int reads = 0;
};

// Update files in the order a search finds them.
class ListedUpdateFiles final : public UpdateFileFinder {
public:
    std::vector<FoundFile> find() override { return files; }
    std::vector<FoundFile> files;
};

// A controller that tells no packet size: the window sends its uploads
// record by record.
sim::ControllerOptions tellingNoPacketSize();

struct WindowRig {
    // `kept`: where Load keeps the customer's choices between uploads; none
    // by default, for the Load alone.
    explicit WindowRig(const sim::ControllerOptions& options = {},
                       std::vector<FoundFile> update_files = {},
                       PortNaming naming = PortNaming::deviceNames(),
                       KeptChoicesStore* kept = nullptr);
    // A frame that ran past the controller's receive buffer fails the test.
    ~WindowRig();
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // Picks a port by its text and clicks Connect.
    void connect(const std::string& port = "ttyUSB0");
    // The system tells of a change in its serial ports, and the window's
    // refresh of the port list falls due.
    void portsChanged();
    // Lets the upload timer tick until the upload has ended.
    void runUpload();
    // An upload runs while its timer ticks.
    bool uploading() const;
    // The settings blocks the controller was sent, in order.
    std::vector<std::array<std::uint8_t, 12>> settingsWrites() const;
    std::array<std::uint8_t, 12> controllerSettings() { return model.settings(); }

    DeviceRig device;
    sim::ControllerModel model;
    FixedPortList ports;
    HeadlessHost host{device.clock};
    ListedUpdateFiles update_files;
    RecordingGraphics graphics;
    RecordingOpener opener;
    RecordingHistory history;  // every Load's record
    WindowServices services;
    ROviderevidIri window{services};
    HeadlessDialog dialog{mainDialogTemplate(), window, device.clock};
};

// The remote clicks the dialog's remote options show checked, as the
// settings block holds them (one bit an option).
std::uint8_t shownRemote(const DialogSurface& dialog);

}  // namespace lumo::test
