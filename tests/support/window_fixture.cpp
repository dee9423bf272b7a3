/*
 * Joins the window to a controller model: what the window writes to the scripted line is answered
 * by a responder that asks the model. Tests act through the dialog and its fake clock, then read
 * the outcome from the dialog, the model or the frames the script recorded.
 */
#include "support/window_fixture.h"

#include "support/controller_overruns.h"

namespace lumo::test {

sim::ControllerOptions tellingNoPacketSize() {
    sim::ControllerOptions options;
    options.max_packet = 0;
    return options;
}

WindowRig::WindowRig(const sim::ControllerOptions& options, std::vector<FoundFile> files,
                     PortNaming naming, KeptChoicesStore* kept)
    : model(options),
      services{device.context, ports, host, update_files, std::move(naming), graphics, opener,
               &history,       {},    {},   kept} {
    update_files.files = std::move(files);
    // The path matches the "ttyUSB0" that FixedPortList lists by default. Script and responder are
    // in place before the dialog opens.
    device.script->present_paths = {"/dev/ttyUSB0"};
    device.script->responder = answerFromModel(model, *device.script, device.clock);
    dialog.open();
}

WindowRig::~WindowRig() {
    expectNoOverruns(model.overruns(), "The simulated controller");
}

void WindowRig::connect(const std::string& port) {
    const int index = dialog.listFindExact(main_ids::kPortList, -1, port);
    dialog.choose(main_ids::kPortList, index);
    dialog.click(main_ids::kConnect);
}

void WindowRig::portsChanged() {
    dialog.deviceChange();
    dialog.runFor(kPortRefreshDelayMs);
}

void WindowRig::runUpload() {
    // Gives up after 1000 turns of 10 ms, 10 seconds of dialog time, so that an upload that never
    // ends cannot hang the test.
    for (int i = 0; i < 1000 && uploading(); ++i) {
        dialog.runFor(10);
    }
}

std::uint8_t shownRemote(const DialogSurface& dialog) {
    unsigned remote = 0;
    for (int bit = 0; bit < kRemoteOptions; ++bit) {
        // Option n sets bit n: the first and the third checked give 1 | 4 = 5.
        remote |= dialog.isChecked(main_ids::kRemoteFirst + bit) ? 1u << bit : 0u;
    }
    return static_cast<std::uint8_t>(remote);
}

std::vector<std::array<std::uint8_t, 12>> WindowRig::settingsWrites() const {
    std::vector<std::array<std::uint8_t, 12>> blocks;
    for (const auto& frame : device.script->written()) {
        if (frame.size() == SettingsFrame::kSize && frame[1] == command_code::kWriteEPROM) {
            std::array<std::uint8_t, 12> block{};
            // The 12 settings bytes follow the first 10 bytes of the frame.
            std::copy(frame.begin() + 10, frame.end(), block.begin());
            blocks.push_back(block);
        }
    }
    return blocks;
}

bool WindowRig::uploading() const {
    return dialog.timerRunning(UPLOAD_TIMER_ID);
}

}  // namespace lumo::test
