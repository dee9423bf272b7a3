// What the window logic may rely on of any host, and what it must survive:
// timer ids the toolkit chooses, the nested loops of message boxes and child
// dialogs, the owner of those, both port naming rules, and a host that
// cannot start a timer or open a dialog.
#include <gtest/gtest.h>

#include "app/resources.h"
#include "support/program_text.h"
#include "support/temp_folder.h"
#include "support/upload_queue.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Puts the window logic through what a host may do to it: hand out its own timer ids, refuse
// timers or dialogs, and deliver ticks and device changes while a message box or child dialog is
// open. The tests set switches on the headless dialog or host, click, and advance the simulated
// time, which drives both the upload and the refresh delay. Callbacks such as while_open run
// inside the click that opens the box, so the checks after that click see their effects. The last
// test runs connections under both port naming rules.
constexpr const char* kV9 =
    ":020000040000FA\n:0410000011121314A2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";

// The folder belongs to the fixture, so the update file stays in place until the window rig, a
// local of the test body, is gone.
class DialogSeam : public ::testing::Test {
protected:
    std::vector<FoundFile> files() { return {{"a.hex", folder.write("a.hex", kV9)}}; }

    TempFolder folder;
};

// A host may answer a timer request with an id other than the one asked for. The window has to
// stop the timer by the id it was given; stopping it by its own constant would leave the timer
// running after the upload.
TEST_F(DialogSeam, WithTimerIdsOfTheToolkitsOwnNoTimerOutlivesItsUpload) {
    WindowRig rig({}, files());
    rig.dialog.own_timer_ids = true;
    rig.connect();
    rig.dialog.click(kLoad);
    ASSERT_TRUE(rig.uploading());
    EXPECT_EQ(rig.dialog.runningWindowTimers().count(UPLOAD_TIMER_ID), 0u)
        << "the toolkit chose the id";
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    EXPECT_TRUE(rig.dialog.runningWindowTimers().empty());

    // An upload that stops because the controller fell silent leaves no
    // timer either.
    rig.dialog.click(kConnect);
    // This click connects again after the one above disconnected. A finished upload leaves Load
    // disabled, so the second upload needs a new connection first.
    rig.dialog.click(kConnect);
    rig.dialog.click(kLoad);
    // A short run gets the upload going before the controller falls silent, so the failure comes
    // in the middle and not at the erase.
    rig.dialog.runFor(10);
    rig.model.faults().silent = true;
    rig.runUpload();
    EXPECT_FALSE(rig.uploading());
    EXPECT_TRUE(rig.dialog.runningWindowTimers().empty());
}

// Restarting the delay means stopping the earlier timer by the id the toolkit gave. If that
// failed, the timer of the first change would fire at 500 ms, where the first check still expects
// no read. The real refresh is due at 400 + 500 = 900 ms.
TEST_F(DialogSeam, WithTimerIdsOfTheToolkitsOwnABurstOfDeviceChangesRefreshesOnce) {
    WindowRig rig;
    rig.dialog.own_timer_ids = true;
    const int reads = rig.ports.reads;
    for (int i = 0; i < 5; ++i) {
        rig.dialog.deviceChange();
        rig.dialog.runFor(100);
    }
    EXPECT_EQ(rig.ports.reads, reads);
    rig.dialog.runFor(400);
    EXPECT_EQ(rig.ports.reads, reads + 1);
    EXPECT_TRUE(rig.dialog.runningWindowTimers().empty());

    // The window's end stops the refresh timer by the id it was given.
    rig.dialog.deviceChange();
    rig.dialog.destroy();
    EXPECT_TRUE(rig.dialog.timers_left_at_destroy.empty());
}

// The upload's timer is started after the erase, so a refusal comes when the old firmware is
// already gone. The window must then say that the firmware is incomplete, end the upload and let
// the user close it, instead of waiting for ticks that will not come.
TEST_F(DialogSeam, ATimerThatCannotStartLeavesTheWindowUsable) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.refuse_timers = true;
    rig.dialog.click(kLoad);
    EXPECT_FALSE(rig.uploading());
    EXPECT_TRUE(rig.dialog.isEnabled(kClose));
    EXPECT_TRUE(rig.dialog.isVisible(kStatusLine));
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Error: the upload could not start after the erase; the firmware is incomplete: "
              "Disconnect, Connect and Load "
              "again");
    // Counted before the refused device change, so the single read expected below also shows that
    // the refused change caused none of its own.
    const int reads = rig.ports.reads;
    rig.dialog.deviceChange();
    EXPECT_FALSE(rig.dialog.timerRunning(PORT_REFRESH_TIMER_ID));
    // Once timers start again, a device change refreshes the list as ever.
    rig.dialog.refuse_timers = false;
    rig.dialog.deviceChange();
    rig.dialog.runFor(kPortRefreshDelayMs);
    EXPECT_EQ(rig.ports.reads, reads + 1);
    rig.dialog.click(kClose);
    EXPECT_EQ(rig.dialog.result(), kIdOk);
}

// The notice and the progress bar share one place, so exactly one of them is visible at a time.
// The notice has to go by its own timer while the upload runs on.
TEST_F(DialogSeam, TheCloseRefusalShowsInTheProgressBarsPlaceForAMoment) {
    // Record by record, a long file keeps the upload going past the notice.
    const std::string text = programText(400) + ":0100100009E6\n:00000001FF\n";
    WindowRig rig(tellingNoPacketSize(), {{"long.hex", folder.write("long.hex", text)}});
    rig.dialog.own_timer_ids = true;
    rig.connect();
    rig.dialog.click(kLoad);
    rig.dialog.requestClose();
    EXPECT_FALSE(rig.dialog.ended());
    EXPECT_TRUE(rig.dialog.isVisible(kStatusLine));
    EXPECT_FALSE(rig.dialog.isVisible(kProgress));
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Wait until finished uploading");

    // Stops 10 ms short of the end to show the notice is still up; the next 10 ms take it away.
    rig.dialog.runFor(kCloseNoticeMs - 10);
    EXPECT_TRUE(rig.dialog.isVisible(kStatusLine));
    rig.dialog.runFor(10);
    EXPECT_FALSE(rig.dialog.isVisible(kStatusLine));
    EXPECT_TRUE(rig.dialog.isVisible(kProgress));
    // With the upload still running, the bar's return can come only from the notice's timer and
    // not from the upload's end.
    EXPECT_TRUE(rig.uploading());
    EXPECT_FALSE(rig.dialog.timerRunning(CLOSE_NOTICE_TIMER_ID));
}

// When the upload ends before the notice does, the result replaces the notice and its timer must
// stop as well; a late tick would otherwise hide the result. After that a close request is
// accepted, with kIdCancel where the Close button gives kIdOk.
TEST_F(DialogSeam, TheCloseRefusalEndsWithTheUpload) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.click(kLoad);
    rig.dialog.requestClose();
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    EXPECT_TRUE(rig.dialog.runningWindowTimers().empty());
    rig.dialog.requestClose();
    EXPECT_EQ(rig.dialog.result(), kIdCancel);
}

TEST_F(DialogSeam, UploadTicksAndDeviceChangesArriveWhileTheAboutBoxIsOpen) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.click(kLoad);
    const int reads = rig.ports.reads;
    // Runs while the About box is open, inside the click on kAbout: the whole upload finishes
    // here, and the device change arrives when the window is connected again.
    rig.host.while_open = [&](HeadlessDialog&, DialogSurface* owner) {
        EXPECT_EQ(owner, &rig.dialog);
        rig.runUpload();
        rig.dialog.deviceChange();  // reconnected: the refresh waits for a disconnect
        rig.dialog.runFor(1000);
    };
    rig.dialog.click(kAbout);
    EXPECT_EQ(rig.host.shown, std::vector<int>{IDD_ABOUTBOX});
    EXPECT_FALSE(rig.uploading());
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect");
    EXPECT_TRUE(rig.dialog.isEnabled(kClose));
    EXPECT_FALSE(rig.dialog.isEnabled(kLoad));
    EXPECT_EQ(rig.ports.reads, reads);
    EXPECT_TRUE(rig.dialog.runningWindowTimers().empty());

    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "the pending refresh runs at the disconnect";
}

// The opposite of a device change on an idle connection: during an upload the refresh does not
// wait for a disconnect but runs after its delay. The new port sorts before the chosen one, which
// moves from index 0 to 1, so the choice must be found by name.
TEST_F(DialogSeam, ADeviceChangeDuringAnUploadRefreshesTheListInsideTheAboutBox) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.click(kLoad);
    rig.ports.entries.push_back({"ttyACM0", "cdc_acm"});
    rig.host.while_open = [&](HeadlessDialog&, DialogSurface*) {
        rig.dialog.deviceChange();  // the port list is enabled during an upload
        rig.dialog.runFor(500);
    };
    rig.dialog.click(kAbout);
    EXPECT_EQ(rig.dialog.listTexts(kPortList), (std::vector<std::string>{"ttyACM0", "ttyUSB0"}));
    EXPECT_EQ(rig.dialog.text(kPortList), "ttyUSB0") << "the chosen port stays chosen";
    EXPECT_FALSE(rig.uploading()) << "the upload went on meanwhile";
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect");
}

TEST_F(DialogSeam, APortListRefreshInsideTheEraseFailureMessageBoxKeepsTheSelection) {
    WindowRig rig({}, files());
    // ttyUSB0 is listed second once sorted, so a selection that fell back to item 0 would show as
    // ttyACM0.
    rig.ports.entries = {{"ttyUSB0", "ftdi_sio"}, {"ttyACM0", "cdc_acm"}};
    rig.dialog.deviceChange();
    rig.dialog.runFor(500);
    rig.connect("ttyUSB0");
    const int reads = rig.ports.reads;
    rig.model.faults().silent = true;
    // The silent controller makes the erase fail, which opens the message box. The 600 ms inside
    // it are longer than the refresh delay, so a timer wrongly started here would have fired
    // before the box closes.
    rig.dialog.while_message_box = [&](HeadlessDialog& owner) {
        owner.deviceChange();
        owner.runFor(600);
    };
    rig.dialog.click(kLoad);
    EXPECT_EQ(rig.dialog.message_boxes.size(), 1u);
    EXPECT_EQ(rig.ports.reads, reads) << "the refresh waits for a disconnect";
    EXPECT_FALSE(rig.uploading());
    EXPECT_TRUE(rig.dialog.isEnabled(kLoad));

    rig.model.faults().silent = false;
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "the pending refresh runs at the disconnect";
    EXPECT_EQ(rig.dialog.text(kPortList), "ttyUSB0");
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "and once";
}

// Both ways to the box are tried, the button and the system menu command; after two refusals the
// window must still close normally.
TEST_F(DialogSeam, AnAboutBoxThatCannotOpenLeavesTheWindowUsable) {
    WindowRig rig;
    rig.host.refuse = true;
    rig.dialog.click(kAbout);
    rig.dialog.systemCommand(IDM_ABOUTBOX);
    rig.dialog.click(kClose);
    EXPECT_EQ(rig.dialog.result(), kIdOk);
}

// Each case takes one list text all the way to the path that is opened. The rule decides the path:
// a COM number gets the Windows device prefix, which numbers above 9 need, and a device name goes
// under /dev.
TEST(PortNamingRules, TheWindowConnectsWithComNumbersAndWithDeviceNames) {
    struct Case {
        PortNaming naming;
        std::vector<PortEntry> ports;
        std::string device;
        std::string chosen;
        std::vector<std::string> listed;
        std::string status;
    };
    const Case cases[] = {
        {PortNaming::comNumbers(),
         {{"COM3", "\\Device\\Serial0"}, {"COM10", "\\Device\\VCP0"}},
         "\\\\.\\COM10",
         "COM10",
         {"COM10", "COM3"},
         "Connected: COM10, Bootloader: 0102, Device ID: 0A55 Soft: 05"},
        {PortNaming::deviceNames(),
         {{"ttyUSB0", "ftdi_sio"}, {"pts/3", "pty"}},
         "/dev/pts/3",
         "pts/3",
         {"pts/3", "ttyUSB0"},
         "Connected: pts/3, Bootloader: 0102, Device ID: 0A55 Soft: 05"},
        // An item that names the adapter's product opens the port it names.
        {PortNaming::comNumbers(),
         {{"COM3", "\\Device\\Serial0"}, {"COM10", "\\Device\\VCP0", "USB Serial Port"}},
         "\\\\.\\COM10",
         "COM10 (USB Serial Port)",
         {"COM10 (USB Serial Port)", "COM3"},
         "Connected: COM10, Bootloader: 0102, Device ID: 0A55 Soft: 05"},
        {PortNaming::deviceNames(),
         {{"ttyUSB0", "ftdi_sio", "FT232R USB UART"}, {"pts/3", "pty"}},
         "/dev/ttyUSB0",
         "ttyUSB0 (FT232R USB UART)",
         {"pts/3", "ttyUSB0 (FT232R USB UART)"},
         "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05"},
    };
    for (const auto& c : cases) {
        WindowRig rig({}, {}, c.naming);
        rig.ports.entries = c.ports;
        // Only the expected device is marked present, and the open event is compared as well, so a
        // path built by the wrong rule does not pass.
        rig.device.script->present_paths = {c.device};
        rig.portsChanged();
        EXPECT_EQ(rig.dialog.listTexts(kPortList), c.listed);
        rig.connect(c.chosen);
        EXPECT_EQ(rig.dialog.text(kConnectionStatus), c.status) << c.chosen;
        EXPECT_EQ(rig.device.script->events().front(), "open " + c.device);
    }
}

}  // namespace
}  // namespace lumo::test
