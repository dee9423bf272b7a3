// Firmware upload through the main window to the simulated controller on a
// real pseudo-terminal, checked against the controller's memory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/captured_diagnostics.h"
#include "platform/posix/posix_serial_line.h"
#include "sim/memory_dump.h"
#include "sim/pty_server.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// What a HEX file must leave in the controller, read here independently of
// the tool: data records in program memory (address bits 16-31 zero) and in
// the EEPROM region (0x00F0xxxx); every record's checksum verified.
sim::MemoryImage expectedImage(const std::string& path) {
    sim::MemoryImage image;
    std::ifstream in(path);
    std::string line;
    std::uint32_t upper = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        }
        std::uint8_t sum = 0;
        for (auto b : bytes) {
            sum = static_cast<std::uint8_t>(sum + b);
        }
        EXPECT_EQ(sum, 0) << "record checksum of " << line;
        const std::uint32_t offset = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
        if (bytes[3] == 0x04) {
            upper = static_cast<std::uint32_t>(bytes[4] << 8 | bytes[5]);
        } else if (bytes[3] == 0x00 && (upper == 0 || upper == 0x00F0)) {
            auto& region = upper == 0 ? image.flash : image.eeprom;
            for (std::uint8_t i = 0; i < bytes[0]; ++i) {
                if (bytes[4 + i] != sim::kErased) {  // the dump leaves erased bytes out
                    region[(upper << 16) + offset + i] = bytes[4 + i];
                }
            }
        }
    }
    return image;
}

class UploadEndToEnd : public ::testing::Test {
protected:
    void start(const sim::ControllerOptions& options, const std::string& hex_file) {
        controller = std::make_unique<sim::SimulatedController>(options);
        ASSERT_TRUE(controller->ok()) << controller->error();
        ports.entries = {{controller->slaveName(), "Simulated Lumo Controller"}};
        files.files = {{"firmware.hex", std::string(LUMO_TEST_DATA) + "/" + hex_file}};
        window = std::make_unique<ROviderevidIri>(
            WindowServices{DeviceContext{lines, clock, diagnostics}, ports, host, files});
        dialog = std::make_unique<HeadlessDialog>(mainDialogTemplate(), *window, dialog_clock);
        dialog->open();
        dialog->click(kConnect);
        ASSERT_EQ(dialog->text(kConnect), "Disconnect");
    }

    void upload() {
        dialog->click(kLoad);
        for (int i = 0; i < 5000 && window->m_upload_timer != 0; ++i) {
            dialog->runFor(10);
        }
        ASSERT_EQ(window->m_upload_timer, 0u);
    }

    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    FixedPortList ports;
    ListedUpdateFiles files;
    FakeClock dialog_clock;
    HeadlessHost host{dialog_clock};
    std::unique_ptr<sim::SimulatedController> controller;
    std::unique_ptr<ROviderevidIri> window;
    std::unique_ptr<HeadlessDialog> dialog;
};

TEST_F(UploadEndToEnd, TheControllerHoldsExactlyWhatTheFileSays) {
    start({}, "sample_v6_table.hex");
    upload();
    EXPECT_EQ(dialog->text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(dialog->text(kConnectionStatus), "Connected: " + controller->slaveName() +
                                                   ", Bootloader: 0102, Device ID: 0A55 Soft: 06");
    EXPECT_EQ(dialog->text(kSpeedEdit), "25");
    EXPECT_TRUE(dialog->isEnabled(kSpeedEdit));

    const sim::MemoryImage expected =
        expectedImage(std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex");
    const sim::MemoryImage actual = controller->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_GT(expected.flash.size(), 8192u);
    EXPECT_EQ(actual.flash, expected.flash);
    EXPECT_EQ(actual.eeprom, expected.eeprom);
    EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 1u);
    EXPECT_TRUE(diagnostics.debug_lines.empty());
}

TEST_F(UploadEndToEnd, WrongChecksumIsShownAfterTheRestart) {
    sim::ControllerOptions options;
    options.faults.wrong_checksum = true;
    start(options, "sample_v5.hex");
    upload();
    EXPECT_EQ(dialog->text(kStatusLine), "Error: Checksum is not matching!");
    EXPECT_EQ(dialog->text(kConnect), "Disconnect");
}

TEST_F(UploadEndToEnd, ControllerFallingSilentMidUpload) {
    sim::ControllerOptions options;
    options.faults.silent_after_packets = 8;  // of 10: the last packets go unanswered
    start(options, "sample_v5.hex");
    upload();
    EXPECT_EQ(dialog->text(kStatusLine), "Error: Checksum is not matching!");
    EXPECT_EQ(dialog->text(kConnectionStatus), "Could not find COM port connection with device");
    EXPECT_EQ(dialog->text(kConnect), "Connect");
    EXPECT_TRUE(dialog->isEnabled(kClose));
}

}  // namespace
}  // namespace lumo::test
