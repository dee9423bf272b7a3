// Firmware upload through the main window to the simulated controller on a
// real pseudo-terminal, checked against the controller's memory.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim/memory_dump.h"
#include "sim/pty_server.h"
#include "support/hex_reference.h"
#include "support/line_window.h"

namespace lumo::test {
namespace {

using namespace main_ids;

class UploadEndToEnd : public ::testing::Test {
protected:
    void start(const sim::ControllerOptions& options, const std::string& hex_file) {
        controller = std::make_unique<sim::SimulatedController>(options);
        ASSERT_TRUE(controller->ok()) << controller->error();
        openWindowWith(hex_file);
    }

    // A new window, started in a folder that holds only `hex_file`, connected.
    void openWindowWith(const std::string& hex_file) {
        line_window.reset();
        line_window = std::make_unique<LineWindow>(
            controller->slaveName(),
            std::vector<FoundFile>{{"firmware.hex", std::string(LUMO_TEST_DATA) + "/" + hex_file}});
        dialog = &line_window->dialog;
        window = &line_window->window;
        ASSERT_TRUE(line_window->connect());
    }

    void upload() {
        line_window->load();
        ASSERT_FALSE(line_window->uploading()) << "the upload has ended";
    }

    std::unique_ptr<sim::SimulatedController> controller;
    std::unique_ptr<LineWindow> line_window;
    HeadlessDialog* dialog = nullptr;
    ROviderevidIri* window = nullptr;
};

constexpr const char* kFinished = "Upload finished, device was restarted and reconnected";

TEST_F(UploadEndToEnd, TheControllerHoldsExactlyWhatTheFileSays) {
    start({}, "sample_v6_table.hex");
    upload();
    // The file's vectors at 0x0000 are the bootloader's: not sent, no warning.
    EXPECT_EQ(dialog->text(kStatusLine), kFinished);
    EXPECT_EQ(dialog->text(kConnectionStatus), "Connected: " + controller->slaveName() +
                                                   ", Bootloader: 0102, Device ID: 0A55 Soft: 06");
    EXPECT_EQ(dialog->text(kSpeedEdit), "25");
    EXPECT_TRUE(dialog->isEnabled(kSpeedEdit));

    const sim::MemoryImage expected = expectedImage(LUMO_TEST_DATA "/sample_v6_table.hex");
    const sim::MemoryImage actual = controller->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_GT(expected.flash.size(), 8192u);
    EXPECT_EQ(actual.flash, expected.flash);
    EXPECT_EQ(actual.eeprom, expected.eeprom);
    EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 1u);
    EXPECT_EQ(line_window->diagnostics.debug_lines,
              (std::vector<std::string>{"Upload: 3 records of the reset and interrupt vectors not "
                                        "sent: the bootloader keeps its own\n",
                                        std::string(kFinished) +
                                            "; the customer's settings (fobs, remote clicks, speed "
                                            "limit) were kept\n"}));
}

TEST_F(UploadEndToEnd, AnUpdateOverOlderFirmwareLeavesOnlyTheNewFile) {
    // The larger file first: its table at 0x1400 must be gone after the
    // erase, and the smaller file must not be ANDed into old code.
    start({}, "sample_v6_table.hex");
    upload();
    openWindowWith("sample_v5.hex");
    upload();
    EXPECT_EQ(dialog->text(kStatusLine), kFinished);
    const sim::MemoryImage expected =
        expectedImage(std::string(LUMO_TEST_DATA).append("/sample_v5.hex"));
    const sim::MemoryImage actual = controller->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_EQ(actual.flash, expected.flash);
    EXPECT_EQ(actual.eeprom, expected.eeprom);
}

TEST_F(UploadEndToEnd, AChecksumWrongEveryTimeLeavesTheControllerInItsBootloader) {
    sim::ControllerOptions options;
    options.faults.wrong_checksum = true;
    start(options, "sample_v5.hex");
    upload();
    EXPECT_EQ(dialog->toolTip(kStatusLine),
              "Error: firmware incomplete: 4 writes not confirmed even when written again, the "
              "first at 0x001000; the controller held 4 writes otherwise in the same way each "
              "time it was sent, the first at 0x001000: the controller loses them itself, not the "
              "line, and writing again cannot mend it; the controller was left in its bootloader "
              "with its firmware incomplete; sending the same file again cannot mend it");
    EXPECT_EQ(dialog->text(kConnect), "Disconnect");
    EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 0u);
}

TEST_F(UploadEndToEnd, ControllerFallingSilentMidUpload) {
    sim::ControllerOptions options;
    options.faults.silent_after_packets = 1;  // of 4: the last packets go unanswered
    start(options, "sample_v5.hex");
    upload();
    // A reply missed and ReadInfo unanswered: the upload stops, the port stays open.
    EXPECT_EQ(dialog->toolTip(kStatusLine),
              "Upload stopped: the controller stopped answering; the firmware is incomplete: "
              "Disconnect, Connect and Load again");
    EXPECT_EQ(dialog->text(kConnect), "Disconnect");
    EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 0u);
    EXPECT_TRUE(dialog->isEnabled(kClose));
}

TEST_F(UploadEndToEnd, TheWindowAwaitsASlowPartsEraseAsLumoCliDoes) {
    sim::ControllerOptions options;
    options.erase_row_ms = 5;  // 448 rows: 2.24 s, past the 1.5 s of other replies
    start(options, "sample_v5.hex");
    upload();
    EXPECT_EQ(dialog->text(kStatusLine), kFinished);
    EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 1u);
}

TEST_F(UploadEndToEnd, AnEraseLongerThanTheWaitSaysTheControllerMayBeErased) {
    sim::ControllerOptions options;
    options.erase_row_ms = 21;  // 448 rows: 9.4 s, past the 9 s a slow part's erase can take
    start(options, "sample_v5.hex");
    dialog->click(kLoad);
    const std::string unconfirmed =
        "The erase was not confirmed: the controller may be erased; Load the file again";
    EXPECT_EQ(dialog->message_boxes, std::vector<std::string>{unconfirmed});
    EXPECT_EQ(dialog->toolTip(kStatusLine), unconfirmed);
    EXPECT_EQ(controller->withModel([](auto& m) { return m.erases(); }), 1u);
    EXPECT_FALSE(line_window->uploading());
    EXPECT_TRUE(dialog->isEnabled(kLoad));

    // The late acknowledgement of that erase is no acknowledgement of the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    dialog->click(kLoad);
    EXPECT_EQ(dialog->message_boxes.size(), 2u);
    EXPECT_FALSE(line_window->uploading());
    EXPECT_EQ(controller->withModel([](auto& m) { return m.packetsReceived(); }), 0u);
}

}  // namespace
}  // namespace lumo::test
