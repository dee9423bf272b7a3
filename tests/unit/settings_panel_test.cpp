// The settings panel: every change is written at once, the panel shows what
// the controller reports back.
#include <gtest/gtest.h>

#include "support/window_fixture.h"
#include "support/window_peer.h"

namespace lumo::test {
namespace {

using namespace main_ids;
using Block = std::array<std::uint8_t, 12>;

// The simulated controller's block: version 5, fob1 2, fob2 3, remote 0x21, 25 mph.
Block block(std::uint8_t fob1, std::uint8_t fob2, std::uint8_t remote, std::uint8_t speed) {
    // The last seven bytes have no control in these tests. Four are zero, and 0x11, 0x22 and 0x33
    // make a write that drops or shifts them fail the comparison with the whole block.
    return {5, fob1, fob2, remote, speed, 0x11, 0x22, 0, 0, 0, 0, 0x33};
}

// Each test starts with a connected window and the default block. Tests that need other controller
// options, or a clean start for each case, build their own WindowRig and leave the fixture's one
// alone.
class SettingsPanel : public ::testing::Test {
protected:
    void SetUp() override { rig.connect(); }

    std::vector<Block> writes() const { return rig.settingsWrites(); }
    void toKmh() { rig.dialog.click(kUnit); }

    WindowRig rig;
};

TEST_F(SettingsPanel, EachControlWritesItsFieldAndKeepsTheRest) {
    struct Case {
        int id;
        Block sent;
    };
    // The expected blocks show the encoding. Ids 1005-1008 give fob1 1-4 and ids 1009-1012 give
    // fob2 1-4. The remote byte holds two one-hot groups: bits 0-2 for 1019-1021 and bits 3-5 for
    // 1022-1024. So 0x21 is 0x01 | 0x20, and clicking 1022 swaps 0x20 for 0x08, giving 0x09.
    const Case cases[] = {
        {1005, block(1, 3, 0x21, 25)}, {1008, block(4, 3, 0x21, 25)}, {1009, block(2, 1, 0x21, 25)},
        {1012, block(2, 4, 0x21, 25)}, {1019, block(2, 3, 0x21, 25)}, {1020, block(2, 3, 0x22, 25)},
        {1021, block(2, 3, 0x24, 25)}, {1022, block(2, 3, 0x09, 25)}, {1023, block(2, 3, 0x11, 25)},
        {1024, block(2, 3, 0x21, 25)},
    };
    for (const auto& c : cases) {
        // A fresh window per case keeps edits from adding up, so each expected block differs from
        // the default in one field at most.
        WindowRig fresh;
        fresh.connect();
        fresh.dialog.click(c.id);
        EXPECT_EQ(fresh.settingsWrites(), std::vector<Block>{c.sent}) << c.id;
        EXPECT_EQ(fresh.controllerSettings(), c.sent) << c.id;
        EXPECT_TRUE(fresh.dialog.isChecked(c.id)) << c.id;
    }
}

TEST_F(SettingsPanel, ClickingTheSelectedRadioWritesAgain) {
    // 1006 stands for fob1 2, which the controller already holds. A radio click is written even
    // when it changes nothing, unlike a speed text that gives the stored number.
    rig.dialog.click(1006);
    rig.dialog.click(1006);
    EXPECT_EQ(writes(), (std::vector<Block>{block(2, 3, 0x21, 25), block(2, 3, 0x21, 25)}));
}

TEST_F(SettingsPanel, RemoteReadAsTwoDisablesThenOpenThreeClicks) {
    rig.dialog.click(1019);
    rig.dialog.click(1022);  // remote now 0x09: both groups "Disable"
    EXPECT_TRUE(rig.dialog.isChecked(1019));
    EXPECT_TRUE(rig.dialog.isChecked(1022));
    rig.dialog.click(1021);
    // Only the low group changes: 0x09 is 0x01 | 0x08, and 1021 replaces 0x01 with 0x04, so 0x0C
    // is written.
    EXPECT_EQ(writes().back()[3], 0x0C);
}

TEST_F(SettingsPanel, SpeedEditWritesEveryAcceptedChangeOnce) {
    struct Case {
        const char* what;
        bool kmh;
        std::vector<std::string> typed;
        std::vector<std::uint8_t> stored;  // speed of each write
        std::string shown;
    };
    // Speeds are stored in whole mph, at most 30, and the text is rewritten from the stored value.
    // In km/h, 4 is about 2.49 mph and stored as 2, which shows as 3; 1 is about 0.62 mph, stored
    // as 1 and shown as 2. 40 km/h rounds to the 25 already stored, so nothing is written.
    const Case cases[] = {
        {"too high in mph", false, {"99"}, {30}, "30"},
        {"two texts", false, {"2", "25"}, {2, 25}, "25"},
        {"digit by digit", false, {"1", "12"}, {1, 12}, "12"},
        {"negative", false, {"-5"}, {0}, "0"},
        {"emptied", false, {""}, {0}, "0"},
        {"not a number", false, {"x"}, {0}, "0"},
        {"unchanged", false, {"25"}, {}, "25"},
        {"48 km/h", true, {"48"}, {30}, "48"},
        {"4 km/h", true, {"4"}, {2}, "3"},
        {"1 km/h", true, {"1"}, {1}, "2"},
        {"too high in km/h", true, {"50"}, {30}, "48"},
        {"40 km/h as shown", true, {"40"}, {}, "40"},
    };
    for (const auto& c : cases) {
        WindowRig fresh;
        fresh.connect();
        if (c.kmh) {
            // Switching the unit writes nothing, so the list collected below holds only the writes
            // caused by typing.
            fresh.dialog.click(kUnit);
        }
        for (const auto& text : c.typed) {
            fresh.dialog.type(kSpeedEdit, text);
        }
        std::vector<std::uint8_t> stored;
        for (const auto& sent : fresh.settingsWrites()) {
            stored.push_back(sent[4]);
        }
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(fresh.dialog.text(kSpeedEdit), c.shown) << c.what;
    }
}

TEST_F(SettingsPanel, ASpeedTypedKeyByKeyKeepsItsDigitsInOrder) {
    // Writing back an unchanged number would put the caret before the digit
    // just typed, and the next key would land in front of it.
    rig.dialog.typeKeys(kSpeedEdit, "18");
    std::vector<std::uint8_t> stored;
    for (const auto& sent : writes()) {
        stored.push_back(sent[4]);
    }
    // The first key already stores 1 before the second arrives. With the caret moved to the front,
    // the text would become 81 and be clamped to 30.
    EXPECT_EQ(stored, (std::vector<std::uint8_t>{1, 18}));
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "18");
}

TEST_F(SettingsPanel, ArrowsStepTheNumberAndTheEditRuleClampsIt) {
    // The focus matters: without it the arrows change the text but write nothing, as the next test
    // shows.
    rig.dialog.focus(kSpeedEdit);
    rig.dialog.spin(kSpeedSpin, -1);  // up
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "26");
    rig.dialog.spin(kSpeedSpin, 1);  // down
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "25");
    EXPECT_EQ(writes().size(), 2u);

    rig.dialog.type(kSpeedEdit, "30");
    // Counted after typing, because setting up the 30 may itself write; only the arrow step is
    // judged.
    const std::size_t before = writes().size();
    rig.dialog.spin(kSpeedSpin, -1);
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "30");
    EXPECT_EQ(writes().size(), before) << "31 clamps to the stored 30";

    rig.dialog.type(kSpeedEdit, "0");
    const std::size_t at_zero = writes().size();
    rig.dialog.spin(kSpeedSpin, 1);
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "0");
    EXPECT_EQ(writes().size(), at_zero);
}

TEST_F(SettingsPanel, ArrowsWithoutTheFocusOnlyChangeTheText) {
    rig.dialog.focus(kConnect);
    rig.dialog.spin(kSpeedSpin, -1);
    rig.dialog.spin(kSpeedSpin, -1);
    // Both steps count from the text, 25 to 27, although the controller still holds 25.
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "27");
    EXPECT_TRUE(writes().empty());
}

TEST_F(SettingsPanel, UnitButtonTogglesTheShownUnitWithoutWriting) {
    toKmh();
    EXPECT_EQ(rig.dialog.text(kUnit), "Kmh");
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "40") << "25 mph, shown in km/h";
    rig.dialog.click(kUnit);
    EXPECT_EQ(rig.dialog.text(kUnit), "Mph");
    // The way back gives exactly 25 because the mph value is kept; the text is only a view of it.
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "25");
    EXPECT_TRUE(writes().empty());
}

TEST_F(SettingsPanel, ValuesOutsideThePanelsRangeAreShownAndWrittenBackUnchanged) {
    sim::ControllerOptions options;
    // Fob values 0 and 5 match no radio, remote 0x03 sets two bits of one group, and speed 40 lies
    // above the 30 that typing allows.
    options.settings = {7, 0, 5, 0x03, 40, 1, 2, 3, 4, 5, 6, 7};
    WindowRig odd(options);
    odd.connect();
    for (int id = 1005; id <= 1012; ++id) {
        EXPECT_FALSE(odd.dialog.isChecked(id)) << id;
    }
    EXPECT_TRUE(odd.dialog.isChecked(1019));
    EXPECT_TRUE(odd.dialog.isChecked(1020));
    EXPECT_EQ(odd.dialog.text(kSpeedEdit), "40");
    odd.dialog.click(kUnit);
    EXPECT_EQ(odd.dialog.text(kSpeedEdit), "64");
    odd.dialog.click(1023);
    // The click adds 0x10 to the empty upper group, 0x03 to 0x13, and leaves both lower bits.
    // Speed 40 goes back as it came, since the limit applies to typed text and not to the block.
    EXPECT_EQ(odd.settingsWrites(), (std::vector<Block>{{7, 0, 5, 0x13, 40, 1, 2, 3, 4, 5, 6, 7}}));
}

TEST_F(SettingsPanel, RefusedWriteKeepsTheEditInTheCopyAndSendsItWithTheNextChange) {
    rig.model.faults().refuse_eeprom_writes = true;
    rig.dialog.click(1007);
    EXPECT_TRUE(rig.dialog.isChecked(1007)) << "the panel is not refreshed";
    EXPECT_EQ(rig.dialog.text(kStatusLine), "No update file (*.hex) in the working folder")
        << "a refusal shows no message";
    // The write header shows that no read-back has replaced the copy, so it still holds the
    // refused edit.
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).header, CommandData::WriteEPROM);
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).block.fob1, 3);
    rig.model.faults().refuse_eeprom_writes = false;
    rig.dialog.click(1010);
    // One write carries both edits: fob1 3 from the refused click and fob2 2 from this one.
    EXPECT_EQ(rig.controllerSettings(), block(3, 2, 0x21, 25));
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).header, CommandData::ReadEPROM);
}

TEST_F(SettingsPanel, TheReadBackJudgesWhatTheControllerHolds) {
    // A worn cell keeps the speed limit one higher: the panel shows what the
    // controller holds, and says why it differs.
    rig.model.faults().stores_other_speed = true;
    rig.dialog.click(1007);
    EXPECT_EQ(rig.controllerSettings(), block(3, 3, 0x21, 26));
    EXPECT_TRUE(rig.dialog.isChecked(1007));
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "26");
    EXPECT_EQ(rig.dialog.text(kStatusLine), "The controller kept other settings");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "The controller holds other settings than were written (speed: 25 mph written, 26 "
              "mph held): the window shows what it holds");

    // Stray bytes before the next acknowledgement garble it; the read-back
    // shows the change stored.
    rig.model.faults().stores_other_speed = false;
    // The 2 counts settings writes since the controller started: the click on 1007 sent the first,
    // so the click on 1010 meets the noise.
    rig.model.faults().line_losses = {{sim::LineLoss::Kind::NoiseBeforeReply, 0x05, 2}};
    rig.dialog.click(1010);
    // Speed 26 is sent now because the earlier read-back replaced the 25 in the window's copy.
    EXPECT_EQ(rig.controllerSettings(), block(3, 2, 0x21, 26));
    EXPECT_TRUE(rig.dialog.isChecked(1010));
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).header, CommandData::ReadEPROM)
        << "the read-back is shown";
}

TEST(SettingsPanelNotConnected, ShowsZeroAndReportsTheMissingPort) {
    // This is a plain TEST with its own rig, because the fixture would connect first.
    WindowRig rig;
    rig.dialog.click(kUnit);
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "0");
    EXPECT_FALSE(rig.dialog.isEnabled(kSpeedEdit));
    // A choice clicked as the port went away reaches the window after it.
    rig.device.diagnostics.debug_lines.clear();
    rig.dialog.send(Message::controlCommand(kFob1First, notification::kClicked));
    EXPECT_EQ(rig.device.diagnostics.debug_lines,
              std::vector<std::string>{"Error 1: m_data_port is null\n"});
}

}  // namespace
}  // namespace lumo::test
