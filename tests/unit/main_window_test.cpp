// The main window's start-up, enabling rule, system menu, painting, closing
// and destruction.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/dialog_templates.h"
#include "app/resources.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Four bytes, 11 to 14, at 0x1000; then the upper address becomes 0x00F0, which puts the byte 09
// at 0xF00010.
constexpr const char* kV9 =
    ":020000040000FA\n:0410000011121314A2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";

// The controls that are enabled and disabled together with the connection. The gap from 1013 to
// 1018 holds the buttons, the update list and the status line, which follow other rules.
constexpr int kSettingsControls[] = {1002, 1003, 1005, 1006, 1007, 1008, 1009, 1010,
                                     1011, 1012, 1019, 1020, 1021, 1022, 1023, 1024};

TEST(MainWindow, OpensNotConnected) {
    WindowRig rig;
    HeadlessDialog& d = rig.dialog;
    struct Expect {
        int id;
        const char* text;
        bool enabled;
        bool visible;
    };
    // Written as plain numbers and texts, so that a changed identifier or caption in the template
    // shows up here. The last but two, 1018, is enabled yet hidden.
    const Expect controls[] = {
        {1000, "Connect", true, true},
        {1001, "Not connected", true, true},
        {1002, "", false, true},
        {1013, "Close", true, true},
        {1014, "About", true, true},
        {1015, "Mph", true, true},
        {1016, "Load", false, true},
        {1017, "No update file (*.hex) in the working folder", true, true},
        {1018, "", true, false},
        {1025, "Not found", true, true},
        {1026, "ttyUSB0", true, true},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(d.text(c.id), c.text) << c.id;
        EXPECT_EQ(d.isEnabled(c.id), c.enabled) << c.id;
        EXPECT_EQ(d.isVisible(c.id), c.visible) << c.id;
    }
    for (int id : kSettingsControls) {
        EXPECT_FALSE(d.isEnabled(id)) << id;
        EXPECT_FALSE(d.isChecked(id)) << id;
    }
    EXPECT_EQ(d.focusedControl(), kConnect);
    // The whole menu is compared, order included; the entries with number 0 and no text are the
    // separators.
    EXPECT_EQ(d.system_menu, (std::vector<std::pair<unsigned, std::string>>{
                                 {0, ""},
                                 {IDM_ABOUTBOX, "&About Lumo_config..."},
                                 {0, ""},
                                 {IDM_SAVE_SETTINGS, "Sa&ve settings..."},
                                 {IDM_RESTORE_SETTINGS, "Res&tore settings..."},
                                 {IDM_USE_FILE_SETTINGS, "&Use the update file's settings"}}));
    EXPECT_EQ(d.icons.at(IconSize::Big), IDR_MAINFRAME);
    EXPECT_EQ(d.icons.at(IconSize::Small), IDR_MAINFRAME);
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).header, CommandData::ReadEPROM);
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).block.speed_limit, 0);
    EXPECT_EQ(WindowPeer::connectedPort(rig.window), nullptr);
}

TEST(MainWindow, WithoutASystemMenuAddsNoAboutEntry) {
    FakeClock clock;
    WindowRig rig;
    // A second dialog over the same window, since the rig's own is already open. The menu has to
    // be taken away before open(), which is when the entries are added.
    HeadlessDialog bare(mainDialogTemplate(), rig.window, clock);
    bare.has_system_menu = false;
    bare.open();
    EXPECT_TRUE(bare.system_menu.empty());
}

TEST(MainWindow, ApplicationRunsTheMainWindowAndAnswersFalse) {
    WindowRig rig;
    CRedivozodeApp app;
    // By the MFC convention, false from InitInstance means that no message loop is to follow: the
    // main window has been shown and closed by then.
    EXPECT_FALSE(app.InitInstance(rig.services));
    EXPECT_EQ(rig.host.common_controls_inits, 1);
    EXPECT_EQ(rig.host.shown, std::vector<int>{IDD_MAIN});
}

TEST(MainWindow, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
    WindowRig rig;
    struct Case {
        unsigned command;
        bool about;
        bool handled;  // the window's own entries; the rest the platform's
    };
    // The results are those of masking the command with 0xFFF0, as Windows keeps the low four bits
    // for itself: 31 and 0x10010 both leave 0x10, 15 leaves 0 and 32 leaves 0x20.
    const Case cases[] = {{16, true, true},       {17, true, true},      {31, true, true},
                          {0x10010, true, true},  {15, false, false},    {32, false, true},
                          {0xF060, false, false}, {0xF020, false, false}};
    for (const auto& c : cases) {
        // Emptied for each case, so that an About box opened by the one before is not counted
        // again.
        rig.host.shown.clear();
        const MessageResult result = rig.dialog.systemCommand(c.command);
        EXPECT_EQ(result.handled, c.handled) << c.command;
        EXPECT_EQ(rig.host.shown, c.about ? std::vector<int>{IDD_ABOUTBOX} : std::vector<int>{})
            << c.command;
    }
    rig.host.shown.clear();
    rig.dialog.click(kAbout);
    EXPECT_EQ(rig.host.shown, std::vector<int>{IDD_ABOUTBOX});
}

TEST(MainWindow, MinimisedWindowDrawsItsIconCentred) {
    WindowRig rig;
    // At its normal size the window leaves painting to the platform and draws no icon, which is
    // why the list below has two entries and not three.
    EXPECT_FALSE(rig.dialog.send(Message{MessageKind::Paint}).handled);
    rig.dialog.minimised = true;
    rig.dialog.client = {30, 30};
    rig.dialog.send(Message{MessageKind::Paint});
    rig.dialog.client = {100, 31};
    rig.dialog.send(Message{MessageKind::Paint});
    // The figures fit a 32-pixel icon and (side - 32 + 1) / 2 in whole numbers: a side of 100
    // gives 34, while 30 and 31 both give 0 and not a negative place.
    EXPECT_EQ(rig.dialog.icons_drawn, (std::vector<std::pair<int, int>>{{0, 0}, {34, 0}}));
    EXPECT_EQ(rig.dialog.send(Message{MessageKind::QueryDragIcon}).value, IDR_MAINFRAME);
}

TEST(MainWindow, CloseRequestsAreRefusedWhileAnUploadRuns) {
    struct Case {
        const char* what;
        std::function<void(HeadlessDialog&)> request;
        int result;
    };
    // Enter sends kIdOk but the window still ends with kIdCancel; a click on Close is what gives
    // kIdOk.
    const Case cases[] = {
        {"title bar", [](HeadlessDialog& d) { d.requestClose(); }, kIdCancel},
        {"Esc",
         [](HeadlessDialog& d) {
             d.send({MessageKind::Command, kIdCancel});
         },
         kIdCancel},
        {"Enter",
         [](HeadlessDialog& d) {
             d.send({MessageKind::Command, kIdOk});
         },
         kIdCancel},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        WindowRig rig({}, {{"a.hex", folder.write("a.hex", kV9)}});
        rig.connect();
        rig.dialog.click(kLoad);
        ASSERT_TRUE(rig.uploading()) << c.what;
        rig.dialog.focus(kConnect);  // Load, disabled while it works, keeps Enter to itself
        c.request(rig.dialog);
        EXPECT_FALSE(rig.dialog.ended()) << c.what;
        EXPECT_EQ(rig.dialog.text(kStatusLine), "Wait until finished uploading") << c.what;
        // The same request is made again once the upload is over, which shows that the upload was
        // the reason for the refusal.
        rig.runUpload();
        c.request(rig.dialog);
        EXPECT_EQ(rig.dialog.result(), c.result) << c.what;
    }
}

TEST(MainWindow, EnterEndsTheWindowOnlyFromAControlThatHasNothingElseToDoWithIt) {
    struct Case {
        int focus;
        bool enabled;
        bool ends;
    };
    // The speed edit writes its value as it is typed; Load keeps the focus
    // after it has disabled itself at the end of an upload.
    const Case cases[] = {{kSpeedEdit, true, false}, {kLoad, false, false}, {kAbout, true, true}};
    for (const Case& c : cases) {
        WindowRig rig;
        rig.dialog.setEnabled(c.focus, c.enabled);
        rig.dialog.focus(c.focus);
        rig.dialog.send({MessageKind::Command, kIdOk});
        EXPECT_EQ(rig.dialog.ended(), c.ends) << c.focus;
    }
}

TEST(DialogTemplate, ArrowKeysGoRoundARadioGroupPassingOverUnusableButtons) {
    const DialogTemplate& main = mainDialogTemplate();
    auto radios = [](const ControlTemplate& c) { return c.kind == ControlKind::AutoRadio; };
    auto but1020 = [](const ControlTemplate& c) {
        return c.kind == ControlKind::AutoRadio && c.id != 1020;
    };
    // The third argument turns the direction round. Going forward from 1008 wraps to 1005, the
    // start of its own group, and going back from 1009 wraps to 1012, the end of the next one.
    EXPECT_EQ(nextGroupItem(main, 1005, false, radios), 1006);
    EXPECT_EQ(nextGroupItem(main, 1008, false, radios), 1005) << "round, never into key fob #2";
    EXPECT_EQ(nextGroupItem(main, 1009, true, radios), 1012);
    EXPECT_EQ(nextGroupItem(main, 1024, false, radios), 1022);
    EXPECT_EQ(nextGroupItem(main, 1019, false, but1020), 1021);
    EXPECT_EQ(nextGroupItem(main, 1021, true, but1020), 1019);
    // With no button usable the search comes back to where it began instead of looping or giving
    // an invalid id.
    EXPECT_EQ(nextGroupItem(main, 1019, false, [](const ControlTemplate&) { return false; }), 1019);
}

TEST(MainWindow, CloseButtonEndsWithOk) {
    WindowRig rig;
    rig.dialog.click(kClose);
    EXPECT_EQ(rig.dialog.result(), kIdOk);
}

TEST(MainWindow, DestructionStopsThePortRefreshTimer) {
    WindowRig rig;
    // A device change starts the timer, so there is one running for the destruction to stop.
    rig.dialog.deviceChange();
    EXPECT_TRUE(rig.dialog.timerRunning(PORT_REFRESH_TIMER_ID));
    rig.dialog.destroy();
    EXPECT_FALSE(rig.dialog.timerRunning(PORT_REFRESH_TIMER_ID));
    EXPECT_TRUE(rig.dialog.timers_left_at_destroy.empty()) << "stopped by the window itself";
    // Taken after the destruction, so that a read in the next two seconds could come from nothing
    // but a timer left running.
    const int reads = rig.ports.reads;
    rig.dialog.runFor(2000);
    EXPECT_EQ(rig.ports.reads, reads);
}

TEST(MainWindow, EnablingFollowsTheConnectionAndRunsAPendingRefreshWhenDisconnected) {
    WindowRig rig;
    rig.connect();
    for (int id : kSettingsControls) {
        EXPECT_TRUE(rig.dialog.isEnabled(id)) << id;
    }
    EXPECT_FALSE(rig.dialog.isEnabled(kPortList));
    EXPECT_FALSE(rig.dialog.isEnabled(kLoad)) << "no update files";
    // A device change while the port list is disabled leaves its refresh
    // pending until the port is given up.
    const int reads = rig.ports.reads;
    // No read happens in these two seconds, although the same time with the list enabled would be
    // enough for the refresh.
    rig.dialog.deviceChange();
    rig.dialog.runFor(2000);
    EXPECT_EQ(rig.ports.reads, reads);
    // Close, About, the unit button and the update list are the connection's
    // to leave alone.
    for (int id : {kClose, kAbout, kUnit, kUpdateList}) {
        // Disabled by hand first, so that a disconnection which enabled them again would be
        // noticed below.
        rig.dialog.setEnabled(id, false);
    }

    rig.dialog.click(kConnect);  // Disconnect
    EXPECT_EQ(rig.ports.reads, reads + 1);
    EXPECT_TRUE(rig.dialog.isEnabled(kPortList));
    for (int id : kSettingsControls) {
        EXPECT_FALSE(rig.dialog.isEnabled(id)) << id;
    }
    for (int id : {kClose, kAbout, kUnit, kUpdateList}) {
        EXPECT_FALSE(rig.dialog.isEnabled(id)) << id;
    }
    // A second round without a new device change: the count stays put, so the first disconnection
    // has used up the pending refresh.
    rig.connect();
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.ports.reads, reads + 1) << "the pending refresh ran once";

    TempFolder folder;
    // Load needs both a connection and an update file; the first rig had the connection alone.
    WindowRig with_file({}, {{"a.hex", folder.write("a.hex", kV9)}});
    with_file.connect();
    EXPECT_TRUE(with_file.dialog.isEnabled(kLoad));
}

}  // namespace
}  // namespace lumo::test
