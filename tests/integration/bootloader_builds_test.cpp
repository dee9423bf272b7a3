// The whole workshop against each way a bootloader build answers: the unlock
// bytes of its replies wiped after an erase, after every write, or echoed;
// Reset silent or answered. lumo-cli and the window each connect, change and
// read back the settings, upload a file from a real toolchain with and
// without keeping the settings, restore them, and recover from an erase that
// was not confirmed.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/memory_dump.h"
#include "support/cli_fixture.h"
#include "support/hex_reference.h"
#include "support/line_window.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

using namespace main_ids;

const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";

// One row of the table at the end of the file. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct Build {
    const char* name;
    sim::UnlockReply unlock_reply;
    bool answers_reset;
};

// GoogleTest finds this by the type of its argument and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

class BootloaderBuild : public CliTest, public ::testing::WithParamInterface<Build> {
protected:
    // Each test starts with a fresh simulator that answers in the manner of the build under test.
    void SetUp() override {
        sim::ControllerOptions options;
        options.unlock_reply = GetParam().unlock_reply;
        options.answers_reset = GetParam().answers_reset;
        start(options);
    }

    // Changes the running simulator, and the fault stays on until it is switched off: the recovery
    // tests call this with true before the first upload and with false before the second.
    void silentErase(bool silent) {
        sim->withModel([silent](auto& m) { m.faults().silent_erase = silent; });
    }

    // The controller holds exactly the sample file's program and EEPROM.
    void expectTheSampleWritten() {
        // Both images are compared whole, so a byte written outside the file's records shows as
        // well as a missing one.
        const sim::MemoryImage expected = expectedImage(kSampleV5);
        const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
        EXPECT_EQ(actual.flash, expected.flash);
        EXPECT_EQ(actual.eeprom, expected.eeprom);
    }
};

TEST_P(BootloaderBuild, LumoCliConnectsSetsUploadsKeepsAndRestores) {
    const RunResult info = cli({"info", "PORT"});
    EXPECT_EQ(info.status, 0) << info.err;

    const RunResult set = cli({"set", "PORT", "fob1=4", "speed=30"});
    EXPECT_EQ(set.status, 0) << set.err;
    // Only bytes 1 (fob1) and 4 (speed) were asked to change. The other ten must come through the
    // write as they were.
    EXPECT_EQ(settings(), (Block{5, 4, 3, 0x21, 30, 0x11, 0x22, 0, 0, 0, 0, 0x33}));

    const RunResult plain = cli({"upload", "PORT", kSampleV5});
    EXPECT_EQ(plain.status, 0) << plain.err;
    expectTheSampleWritten();

    // Makes the block differ from the one in the sample file, where byte 2 is 3. Otherwise an
    // upload that lost the settings would look like one that kept them.
    ASSERT_EQ(cli({"set", "PORT", "fob2=1"}).status, 0);
    const Block customer = settings();
    TempFolder folder;
    const RunResult kept = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(settings(), customer);

    // The tool chooses the name of the file in which it saves the settings. The folder was empty
    // before the run, so the entry found is that file.
    std::filesystem::path backup;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        backup = entry.path();
    }
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5}).status, 0);
    // Without --keep-settings the upload writes the file's own settings, which equal kInitial.
    // This must hold before the restore, or the restore would have nothing to prove.
    ASSERT_EQ(settings(), kInitial);
    const RunResult restored = cli({"restore", "PORT", backup.string()});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(settings(), customer);
}

TEST_P(BootloaderBuild, LumoCliRecoversFromAnEraseThatWasNotConfirmed) {
    silentErase(true);
    const RunResult lost = cli({"upload", "PORT", kSampleV5});
    // The unconfirmed erase has an exit status of its own and a text that says what to do next.
    EXPECT_EQ(lost.status, 5);
    EXPECT_NE(lost.err.find("it may be erased, run the upload again"), std::string::npos)
        << lost.err;

    // The controller is left as the failed run left it; only the fault goes. The second upload has
    // to cope with flash that may be erased already.
    silentErase(false);
    const RunResult again = cli({"upload", "PORT", kSampleV5});
    EXPECT_EQ(again.status, 0) << again.err;
    expectTheSampleWritten();
}

TEST_P(BootloaderBuild, TheWindowConnectsSetsLoadsAndRecoversFromAnUnconfirmedErase) {
    LineWindow w(sim->slaveName(), {{"sample_v5.hex", kSampleV5}});
    HeadlessDialog& dialog = w.dialog;
    ASSERT_TRUE(w.connect());

    dialog.click(kFob1First);
    EXPECT_EQ(settings()[1], 1) << "the change is written and read back";
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(w.diagnostics.debug_lines.empty()) << w.diagnostics.debug_lines.front();

    silentErase(true);
    w.load();
    // The window tells the unconfirmed erase in the tool tip of its status line, and a second load
    // with the fault gone must finish without a new connect by the user.
    EXPECT_EQ(dialog.toolTip(kStatusLine),
              "The erase was not confirmed: the controller may be erased; Load the file again");
    silentErase(false);
    w.load();
    EXPECT_EQ(dialog.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(dialog.text(kConnect), "Disconnect");
    expectTheSampleWritten();
}

TEST_P(BootloaderBuild, TheWindowSendsRecordByRecordWhereTheControllerTellsNoPacketSize) {
    sim::ControllerOptions options = tellingNoPacketSize();
    // start() replaces the simulator that SetUp made, so the build's two properties have to be set
    // again.
    options.unlock_reply = GetParam().unlock_reply;
    options.answers_reset = GetParam().answers_reset;
    start(options);
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5, "--record-by-record"}).status, 0);
    // The simulator keeps counting over both uploads. If lumo-cli needs N packets, the count must
    // be 2N after the window's upload, which also shows that connecting sends none.
    const unsigned record_by_record = packets();

    LineWindow w(sim->slaveName(), {{"sample_v5.hex", kSampleV5}});
    ASSERT_TRUE(w.connect());
    w.load();
    EXPECT_EQ(w.dialog.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(packets(), 2 * record_by_record) << "one packet a record, as lumo-cli sends them";
    expectTheSampleWritten();
}

using SlowEeprom = CliTest;

TEST_F(SlowEeprom, SettingsWrittenAtFiveMillisecondsAByteOnATrueLineAreConfirmed) {
    // The slowest part the controller is built with, at 19200 baud: the
    // block keeps it busy 60 ms before its acknowledgement goes out.
    sim::ControllerOptions options;
    options.eeprom_byte_ms = 5;
    sim::ServeOptions paced;
    paced.pace = true;
    start(options, paced);

    const RunResult set = cli({"set", "PORT", "speed=30"});
    EXPECT_EQ(set.status, 0) << set.err;
    TempFolder folder;
    const std::string backup = (folder.path() / "customer.json").string();
    ASSERT_EQ(cli({"backup", "PORT", backup}).status, 0);
    // Moves the speed away from the 30 in the backup, so that the 30 read below can only come from
    // the restore.
    ASSERT_EQ(cli({"set", "PORT", "speed=10"}).status, 0);
    const RunResult restored = cli({"restore", "PORT", backup});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(settings()[4], 30);
    const RunResult kept = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(settings()[4], 30);

    LineWindow w(sim->slaveName());
    ASSERT_TRUE(w.connect());
    w.diagnostics.debug_lines.clear();  // the folder holds no update file: said at the start
    w.dialog.click(kFob1First);
    EXPECT_EQ(settings()[1], 1);
    EXPECT_TRUE(w.diagnostics.debug_lines.empty()) << w.diagnostics.debug_lines.front();
}

// Five builds times the four TEST_P bodies above give 20 tests. SlowEeprom is a plain TEST_F
// fixture and runs once.
INSTANTIATE_TEST_SUITE_P(
    Answers, BootloaderBuild,
    ::testing::Values(Build{"keys_wiped_after_erase", sim::UnlockReply::ClearedAfterErase, false},
                      Build{"keys_wiped_after_writes", sim::UnlockReply::ClearedAfterWrites, false},
                      Build{"keys_echoed", sim::UnlockReply::Echoed, false},
                      Build{"keys_echoed_reset_answered", sim::UnlockReply::Echoed, true},
                      Build{"reset_answered", sim::UnlockReply::ClearedAfterWrites, true}),
    [](const ::testing::TestParamInfo<Build>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumo::test
