// The port list and the Connect/Disconnect button.
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Drives the main window through a headless dialog, with a simulated controller behind a scripted
// port, and checks what connecting, disconnecting and port list refreshes leave on screen. A click
// on the one button connects or disconnects depending on the window's state, so two clicks in a
// row make a round trip. Tests change the rig's port entries and then call portsChanged, or send
// deviceChange and advance the clock themselves to see the delay. Time is the rig's own clock, so
// waits are exact numbers. WindowPeer reads window state that the controls do not show.
constexpr const char* kNoDevice = "Could not find COM port connection with device";

// Connecting must fill the controls from the controller's block without that filling being taken
// for edits by the user, which is why the test ends by checking that no settings were written.
TEST(Connection, ConnectShowsTheIdentityAndTheControllersSettings) {
    WindowRig rig;
    rig.connect();
    HeadlessDialog& d = rig.dialog;
    EXPECT_EQ(d.text(kConnectionStatus),
              "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05");
    EXPECT_EQ(d.text(kConnect), "Disconnect");
    EXPECT_TRUE(d.isEnabled(kConnect));
    EXPECT_FALSE(d.isEnabled(kPortList));
    EXPECT_TRUE(d.isEnabled(kSpeedEdit));
    EXPECT_FALSE(d.isEnabled(kLoad)) << "no update files";
    EXPECT_EQ(rig.device.script->events().front(), "open /dev/ttyUSB0");
    // The controller's block: fob1 2, fob2 3, remote 0x21, 25 mph.
    for (int id = 1005; id <= 1024; ++id) {
        // Ids 1013 to 1018 lie between the two fobs' choices and the remote's boxes and show
        // nothing of these three values.
        if (id >= 1013 && id <= 1018) {
            continue;
        }
        // The fob values count from 1: fob1 2 is the second choice from 1005, so 1006, and fob2 3
        // is the third from 1009, so 1011. The remote value is a set of bits counted from 1019:
        // 0x21 has bits 0 and 5 set, which gives 1019 and 1024.
        const bool expected = id == 1006 || id == 1011 || id == 1019 || id == 1024;
        EXPECT_EQ(d.isChecked(id), expected) << id;
    }
    EXPECT_EQ(d.text(kSpeedEdit), "25");
    EXPECT_TRUE(rig.settingsWrites().empty()) << "showing settings writes nothing";
}

TEST(Connection, ConnectButtonIsDisabledWhileTheProbeRuns) {
    WindowRig rig;
    std::vector<bool> enabled_during_probe;
    // The original responder is copied before it is replaced: the new one passes each frame on to
    // it, and would call itself without end if it went through the script's field.
    auto answer = rig.device.script->responder;
    rig.device.script->responder = [&](const Bytes& frame) {
        enabled_during_probe.push_back(rig.dialog.isEnabled(kConnect));
        return answer(frame);
    };
    rig.connect();
    // Connecting takes two exchanges, so there are two samples. The button must be disabled in
    // both, not just while the first answer is awaited.
    EXPECT_EQ(enabled_during_probe, (std::vector<bool>{false, false}));
    EXPECT_TRUE(rig.dialog.isEnabled(kConnect));
}

// After a disconnect the controls are disabled but keep their checks and numbers, and the window's
// copy of the block keeps its speed limit. The port, in contrast, must be closed and let go.
TEST(Connection, DisconnectKeepsTheLastValuesShown) {
    WindowRig rig;
    rig.connect();
    rig.dialog.click(kConnect);
    HeadlessDialog& d = rig.dialog;
    EXPECT_EQ(d.text(kConnectionStatus), "Not Connected");
    EXPECT_EQ(d.text(kConnect), "Connect");
    EXPECT_TRUE(d.isEnabled(kPortList));
    EXPECT_FALSE(d.isEnabled(kSpeedEdit));
    EXPECT_FALSE(d.isEnabled(1006));
    EXPECT_TRUE(d.isChecked(1006));
    EXPECT_EQ(d.text(kSpeedEdit), "25");
    EXPECT_EQ(WindowPeer::connectedPort(rig.window), nullptr);
    EXPECT_FALSE(rig.device.script->isOpen());
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).block.speed_limit, 25)
        << "the copy is not cleared";
}

// However an attempt fails, the window must come back to the same state: the Connect caption, the
// button and port list enabled, the settings disabled. The cases differ in the time they cost: a
// wrong identity takes the same 500 ms as silence, while a port that does not open costs no wait.
TEST(Connection, FailedAttemptsLeaveTheWindowNotConnected) {
    struct Case {
        const char* what;
        std::function<void(WindowRig&)> arrange;
        std::uint64_t waited_ms;
    };
    const Case cases[] = {
        {"silent controller", [](WindowRig& r) { r.model.faults().silent = true; }, 500},
        {"wrong identity", [](WindowRig& r) { r.model.faults().wrong_info_header = true; }, 500},
        {"port that cannot open", [](WindowRig& r) { r.device.script->fail_open = true; }, 0},
        {"no ports at all",
         [](WindowRig& r) {
             r.ports.entries.clear();
             r.portsChanged();
         },
         kPortRefreshDelayMs},  // the refresh's delay alone: Connect waits for nothing
    };
    // A new rig for each case starts the clock at 0, so nowMs is the wait of that case alone.
    for (const auto& c : cases) {
        WindowRig rig;
        c.arrange(rig);
        rig.dialog.click(kConnect);
        EXPECT_EQ(rig.dialog.text(kConnectionStatus), kNoDevice) << c.what;
        EXPECT_EQ(rig.dialog.text(kConnect), "Connect") << c.what;
        EXPECT_TRUE(rig.dialog.isEnabled(kConnect)) << c.what;
        EXPECT_TRUE(rig.dialog.isEnabled(kPortList)) << c.what;
        EXPECT_FALSE(rig.dialog.isEnabled(kSpeedEdit)) << c.what;
        EXPECT_EQ(rig.device.clock.nowMs(), c.waited_ms) << c.what;
    }
}

// The connection status shows the same general text for each reason; the advice that fits the
// reason is in the status line, read here through its tooltip.
TEST(Connection, APortThatWillNotOpenSaysWhyInTheStatusLine) {
    struct Case {
        OpenFailure reason;
        const char* status;
    };
    const Case cases[] = {
        {OpenFailure::PermissionDenied,
         "ttyUSB0: permission denied. Ask for access to serial ports (on Linux, the dialout "
         "group), then log in again."},
        {OpenFailure::Busy,
         "ttyUSB0: held by another program. Close that program, then Connect again."},
        {OpenFailure::Missing,
         "ttyUSB0: no such device. Plug the adapter in, then choose its port."},
    };
    for (const auto& c : cases) {
        WindowRig rig;
        rig.device.script->fail_open = true;
        rig.device.script->fail_open_reason = c.reason;
        rig.dialog.click(kConnect);
        EXPECT_EQ(rig.dialog.text(kConnectionStatus), kNoDevice);
        EXPECT_EQ(rig.dialog.toolTip(kStatusLine), c.status);
    }
    // A port that opened but had no controller behind it leaves the status line alone.
    WindowRig rig;
    // The text is compared with what stood there before, not with a fixed string: an attempt that
    // got the port open must not write to this line.
    const std::string before = rig.dialog.text(kStatusLine);
    rig.model.faults().silent = true;
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.dialog.text(kStatusLine), before);
}

// A controller that identifies itself but does not send its settings stays connected, because an
// upload is still possible. Its settings must stay locked: an edit would otherwise write a block
// built from values that were not read from this controller.
TEST(Connection, SettingsThatDidNotArriveAreNeverEdited) {
    TempFolder folder;
    WindowRig rig({}, {{"a.hex", folder.write("a.hex", ":0100100009E6\n:00000001FF\n")}});
    rig.model.faults().no_eeprom_reply = true;
    rig.connect();
    ASSERT_NE(WindowPeer::connectedPort(rig.window), nullptr) << "identified: still connected";
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "The controller's settings could not be read: Disconnect and Connect again to retry");
    for (int id : {1002, 1003, 1005, 1009, 1012, 1019, 1024}) {
        EXPECT_FALSE(rig.dialog.isEnabled(id)) << id;
    }
    EXPECT_TRUE(rig.dialog.isEnabled(kLoad)) << "an upload needs no settings";
    // The click and the typing go to disabled controls on purpose: neither may lead to a write.
    rig.dialog.click(1006);
    rig.dialog.type(kSpeedEdit, "20");
    EXPECT_TRUE(rig.settingsWrites().empty());

    // Connecting again, with the settings arriving, makes them editable.
    rig.model.faults().no_eeprom_reply = false;
    // The first click disconnects, the second connects again, now with the settings reply
    // arriving.
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    EXPECT_TRUE(rig.dialog.isEnabled(1006));
    rig.dialog.click(1006);
    EXPECT_EQ(rig.settingsWrites().size(), 1u);
}

// The second click finds the window as the failed attempt left it, so a failure that kept the port
// or the button's state would show here.
TEST(Connection, FailedAttemptAfterAConnectionCanBeRetried) {
    WindowRig rig;
    rig.model.faults().silent = true;
    rig.dialog.click(kConnect);
    rig.model.faults().silent = false;
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect");
}

// One window goes through a series of refreshes, each starting from the selection the one before
// left. The chosen port is followed by its text, not by its index, with item 0 as the fallback.
TEST(Connection, PortListSortsAndKeepsTheSelection) {
    WindowRig rig;
    // The entry without a name is dropped and the two COM3 entries become one item with the later
    // value. Sorting is by text, so COM10 comes before COM3: the fourth characters decide, 1
    // before 3.
    rig.ports.entries = {{"COM3", "\\Device\\Serial0"},
                         {"COM10", "\\Device\\VCP0"},
                         {"", "\\Device\\Empty"},
                         {"ttyACM0", "cdc_acm"},
                         {"COM3", "\\Device\\Serial9"}};
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.listTexts(kPortList),
              (std::vector<std::string>{"COM10", "COM3", "ttyACM0"}));
    EXPECT_EQ(WindowPeer::portDevices(rig.window).at("COM3"), "\\Device\\Serial9")
        << "the value read last";
    EXPECT_EQ(rig.dialog.text(kPortList), "COM10") << "no remembered text: item 0";

    // Item 2 is ttyACM0. After the next refresh the sorted list is COM3, ttyACM0, ttyUSB1, so the
    // same port sits at index 1; a kept index would have moved the choice to ttyUSB1.
    rig.dialog.choose(kPortList, 2);
    rig.ports.entries = {{"ttyACM0", "cdc_acm"}, {"ttyUSB1", "ftdi_sio"}, {"COM3", "x"}};
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.text(kPortList), "ttyACM0");

    rig.ports.entries = {{"ttyUSB1", "ftdi_sio"}, {"COM3", "x"}};
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.text(kPortList), "COM3") << "vanished: item 0";

    rig.ports.entries = {{"ttyS0", "serial8250"}};
    rig.ports.readable = false;  // what was read before the failure still shows
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.listTexts(kPortList), std::vector<std::string>{"ttyS0"});

    rig.ports.entries.clear();
    rig.portsChanged();
    // An empty list gets a placeholder item, which is selected, so the list has a selection even
    // without ports.
    EXPECT_EQ(rig.dialog.listTexts(kPortList), std::vector<std::string>{"None"});
    EXPECT_EQ(rig.dialog.listSelection(kPortList), 0);
}

// The list item carries the product in brackets, the closed list only the port's name, and the
// tooltip the whole item. Opening must use the name alone: the product may not end up in the
// device path or in the connection status.
TEST(Connection, AUsbAdapterIsListedWithItsProductAndTheClosedListShowsItsName) {
    WindowRig rig;
    rig.ports.entries = {{"ttyUSB0", "ftdi_sio", "FT232R USB UART"},
                         {"ttyS0", "serial8250"},
                         {"ttyACM0", "cdc_acm", "Lumo USB Serial"}};
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.listTexts(kPortList),
              (std::vector<std::string>{"ttyACM0 (Lumo USB Serial)", "ttyS0",
                                        "ttyUSB0 (FT232R USB UART)"}));
    EXPECT_EQ(rig.dialog.fieldText(kPortList), "ttyUSB0") << "chosen before its product was known";
    EXPECT_EQ(rig.dialog.toolTip(kPortList), "ttyUSB0 (FT232R USB UART)");

    rig.dialog.choose(kPortList, 0);
    EXPECT_EQ(rig.dialog.fieldText(kPortList), "ttyACM0");
    EXPECT_EQ(rig.dialog.toolTip(kPortList), "ttyACM0 (Lumo USB Serial)")
        << "the tooltip follows the choice";
    rig.dialog.choose(kPortList, 1);
    EXPECT_EQ(rig.dialog.fieldText(kPortList), "ttyS0");
    EXPECT_EQ(rig.dialog.toolTip(kPortList), "ttyS0");

    rig.connect("ttyUSB0 (FT232R USB UART)");
    EXPECT_EQ(rig.device.script->events().front(), "open /dev/ttyUSB0");
    EXPECT_EQ(rig.dialog.text(kConnectionStatus),
              "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05");
}

TEST(Connection, TheDemoControllerBesideAdaptersOpensByItsOwnName) {
    PortNaming naming = PortNaming::deviceNames();
    // The added name stands for a path of its own. Under the plain device name rule, Demo would
    // become a path under /dev with that name, so the open event is what proves the lookup.
    naming.addNamedPort("Demo", "/dev/pts/9");
    WindowRig rig({}, {}, naming);
    rig.ports.entries = {{"ttyUSB0", "ftdi_sio", "FT232R USB UART"},
                         {"Demo", "Simulated Lumo Controller"}};
    rig.device.script->present_paths = {"/dev/pts/9"};
    rig.portsChanged();
    EXPECT_EQ(rig.dialog.listTexts(kPortList),
              (std::vector<std::string>{"Demo", "ttyUSB0 (FT232R USB UART)"}));
    rig.connect("Demo");
    EXPECT_EQ(rig.device.script->events().front(), "open /dev/pts/9");
    EXPECT_EQ(rig.dialog.text(kConnectionStatus),
              "Connected: Demo, Bootloader: 0102, Device ID: 0A55 Soft: 05");
}

// An item's text changes when the product becomes known, changes or disappears, so comparing whole
// texts would lose the choice. The port's name before the brackets has to decide.
TEST(Connection, TheChosenPortStaysChosenWhenItsAdapterNamesItselfOtherwise) {
    WindowRig rig;
    rig.ports.entries = {{"ttyUSB0", "ftdi_sio", "FT232R USB UART"}, {"ttyUSB1", "ch341"}};
    rig.portsChanged();
    rig.dialog.choose(kPortList, 1);
    ASSERT_EQ(rig.dialog.text(kPortList), "ttyUSB1");

    const struct {
        std::vector<PortEntry> ports;
        std::string chosen;
    } refreshes[] = {
        // A product read now, and a port above it in the list.
        {{{"ttyACM0", "cdc_acm"}, {"ttyUSB0", "ftdi_sio"}, {"ttyUSB1", "ch341", "USB Serial"}},
         "ttyUSB1 (USB Serial)"},
        {{{"ttyUSB1", "ch341", "USB2.0-Serial"}}, "ttyUSB1 (USB2.0-Serial)"},
        {{{"ttyUSB0", "ftdi_sio"}, {"ttyUSB1", "ch341"}}, "ttyUSB1"},
        {{{"ttyUSB0", "ftdi_sio", "FT232R USB UART"}}, "ttyUSB0 (FT232R USB UART)"},  // gone
    };
    // The refreshes run in order on one window. ttyUSB1 starts at index 1, moves to 2 when ttyACM0
    // appears, to 0 when it is alone and back to 1, and is chosen each time. In the last refresh
    // it is gone, and item 0 takes over.
    for (const auto& refresh : refreshes) {
        rig.ports.entries = refresh.ports;
        rig.portsChanged();
        EXPECT_EQ(rig.dialog.text(kPortList), refresh.chosen);
        EXPECT_EQ(rig.dialog.toolTip(kPortList), refresh.chosen);
    }
}

// Each device change starts the delay anew. The changes come at 0, 100, 200, 300 and 400 ms and
// the loop ends at 500, so the refresh is due at 400 + 500 = 900: 399 ms more reach 899 with no
// read, and the last one triggers it.
TEST(Connection, ABurstOfDeviceChangesGivesOneRefresh500MsAfterTheLast) {
    WindowRig rig;
    const int reads = rig.ports.reads;
    for (int i = 0; i < 5; ++i) {
        rig.dialog.deviceChange();
        rig.dialog.runFor(100);
    }
    EXPECT_EQ(rig.ports.reads, reads);
    rig.dialog.runFor(399);
    EXPECT_EQ(rig.ports.reads, reads);
    rig.dialog.runFor(1);
    EXPECT_EQ(rig.ports.reads, reads + 1);
    EXPECT_EQ(rig.device.clock.nowMs(), 900u);
    rig.dialog.runFor(5000);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "the timer stops after its refresh";
    EXPECT_FALSE(rig.dialog.timerRunning(PORT_REFRESH_TIMER_ID));
}

// While connected, a device change is only remembered, however many arrive. The disconnect then
// reads the ports at once, without the delay, and clears the reminder, so another connect and
// disconnect reads nothing more.
TEST(Connection, DeviceChangeWhileConnectedWaitsForTheDisconnect) {
    WindowRig rig;
    rig.connect();
    const int reads = rig.ports.reads;
    rig.dialog.deviceChange();
    rig.dialog.deviceChange();
    rig.dialog.runFor(2000);
    EXPECT_EQ(rig.ports.reads, reads);
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "the refresh waited for the disconnect";
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "and ran once";
}

// A settings write that gets no answer is logged but does not end the connection: the box keeps
// the user's choice and the button still disconnects. That is why the click on it leads to Not
// Connected and not to a new attempt.
TEST(Connection, ControllerThatVanishesBetweenClicksLeavesTheWindowUsable) {
    WindowRig rig;
    rig.connect();
    rig.model.faults().silent = true;
    rig.dialog.click(1008);
    EXPECT_EQ(rig.device.diagnostics.debug_lines.back(),
              "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n");
    EXPECT_TRUE(rig.dialog.isChecked(1008));
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.dialog.text(kConnectionStatus), "Not Connected");
}

}  // namespace
}  // namespace lumo::test
