// The whole workshop against each way a bootloader build answers: the unlock
// bytes of its replies wiped after an erase, after every write, or echoed;
// Reset silent or answered; the 2018 code generator's build, whose receive
// buffer holds one write block and whose latch is committed one byte early
// across a block. lumo-cli and the window each connect, change and read back
// the settings, upload a file from a real toolchain packed and record by
// record, with and without keeping the settings, on several ports at once and
// over a line that loses frames, verify it, restore the settings, and recover
// from an erase that was not confirmed. A frame longer than the build's
// receive buffer fails the test (see CliTest).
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
const std::string kSampleV6 = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";

struct Build {
    const char* name;
    sim::UnlockReply unlock_reply;
    bool answers_reset;
    sim::BootloaderBuild build = sim::BootloaderBuild::Newer;
};

// GoogleTest finds this by the type of its argument and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

class BootloaderBuild : public CliTest, public ::testing::WithParamInterface<Build> {
protected:
    void SetUp() override { start(asTheBuild()); }

    // The options, answering as this build does.
    static sim::ControllerOptions asTheBuild(sim::ControllerOptions options = {}) {
        options.build = GetParam().build;
        options.unlock_reply = GetParam().unlock_reply;
        options.answers_reset = GetParam().answers_reset;
        return options;
    }

    // Changes the running simulator, and the fault stays on until it is switched off: the recovery
    // tests call this with true before the first upload and with false before the second.
    void silentErase(bool silent) {
        sim->withModel([silent](auto& m) { m.faults().silent_erase = silent; });
    }

    // The controller holds exactly the sample file's program and EEPROM.
    void expectTheSampleWritten() { expectWritten(*sim, kSampleV5); }

    // The controller holds exactly the file's program and EEPROM.
    static void expectWritten(sim::SimulatedController& controller, const std::string& file) {
        const sim::MemoryImage expected = expectedImage(file);
        const sim::MemoryImage actual =
            controller.withModel([](auto& m) { return sim::imageOf(m); });
        EXPECT_EQ(actual.flash, expected.flash) << controller.slaveName();
        EXPECT_EQ(actual.eeprom, expected.eeprom) << controller.slaveName();
    }
};

TEST_P(BootloaderBuild, LumoCliConnectsSetsUploadsKeepsAndRestores) {
    const RunResult info = cli({"info", "PORT"});
    EXPECT_EQ(info.status, 0) << info.err;

    const RunResult set = cli({"set", "PORT", "fob1=4", "speed=30"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(settings(), (Block{5, 4, 3, 0x21, 30, 0x11, 0x22, 0, 0, 0, 0, 0x33}));

    // The customer's choices kept by a plain upload; the file's everywhere else.
    const RunResult plain = cli({"upload", "PORT", kSampleV5});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(settings(), (Block{5, 4, 3, 0x21, 30, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5, "--file-settings"}).status, 0);
    expectTheSampleWritten();

    ASSERT_EQ(cli({"set", "PORT", "fob2=1"}).status, 0);
    const Block customer = settings();
    TempFolder folder;
    const RunResult kept = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(settings(), customer);

    std::filesystem::path backup;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        backup = entry.path();
    }
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5, "--file-settings"}).status, 0);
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
    EXPECT_TRUE(w.diagnostics.debug_lines.empty()) << w.diagnostics.debug_lines.front();

    silentErase(true);
    w.load();
    EXPECT_EQ(dialog.toolTip(kStatusLine),
              "The erase was not confirmed: the controller may be erased; Load the file again");
    silentErase(false);
    w.load();
    EXPECT_EQ(dialog.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(dialog.text(kConnect), "Disconnect");
    EXPECT_EQ(settings()[1], 1) << "the customer's choice kept across the update";
    const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_EQ(actual.flash, expectedImage(kSampleV5).flash);
}

TEST_P(BootloaderBuild, TheWindowSendsRecordByRecordWhereTheControllerTellsNoPacketSize) {
    start(asTheBuild(tellingNoPacketSize()));
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5, "--record-by-record"}).status, 0);
    const unsigned record_by_record = packets();

    LineWindow w(sim->slaveName(), {{"sample_v5.hex", kSampleV5}});
    ASSERT_TRUE(w.connect());
    w.load();
    EXPECT_EQ(w.dialog.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(packets(), 2 * record_by_record) << "one packet a record, as lumo-cli sends them";
    expectTheSampleWritten();
}

TEST_P(BootloaderBuild, LumoCliUploadsRecordByRecordAndPackedAndVerifiesEach) {
    for (const bool record_by_record : {true, false}) {
        std::vector<std::string> args = {"upload", "PORT", kSampleV6};
        if (record_by_record) {
            args.emplace_back("--record-by-record");
        }
        const RunResult upload = cli(args);
        EXPECT_EQ(upload.status, 0) << record_by_record << " " << upload.err;
        expectWritten(*sim, kSampleV6);
        const RunResult verify = cli({"verify", "PORT", kSampleV6});
        EXPECT_EQ(verify.status, 0) << record_by_record << " " << verify.err;
        start(asTheBuild());
    }
}

TEST_P(BootloaderBuild, LumoCliUpdatesSeveralPortsAtOnceAndVerifiesThem) {
    const std::vector<sim::SimulatedController*> controllers = {sim.get(), &another(asTheBuild()),
                                                                &another(asTheBuild())};
    std::string ports;
    for (const auto* controller : controllers) {
        ports += (ports.empty() ? "" : ",") + controller->slaveName();
    }
    TempFolder folder;
    const RunResult kept =
        runProgram(LUMO_CLI_PATH, {"upload", ports, kSampleV6, "--keep-settings"},
                   own({.folder = folder.path().string()}));
    EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
    for (auto* controller : controllers) {
        expectWritten(*controller, kSampleV6);
    }
    const RunResult verify = runProgram(LUMO_CLI_PATH, {"verify", ports, kSampleV6}, own());
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST_P(BootloaderBuild, LumoCliWritesAgainWhatALineThatLosesFramesLost) {
    using Kind = sim::LineLoss::Kind;
    for (const bool record_by_record : {false, true}) {
        // A packet and the checksum query after it never reach the controller.
        sim::ControllerOptions options;
        options.faults.line_losses = {{Kind::FrameLost, 0x02, 5, 1}};
        start(asTheBuild(options));
        std::vector<std::string> args = {"upload", "PORT", kSampleV6};
        if (record_by_record) {
            args.emplace_back("--record-by-record");
        }
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 0) << record_by_record << " " << r.err;
        EXPECT_NE(r.out.find("Written again: "), std::string::npos) << r.out;
        expectWritten(*sim, kSampleV6);
    }
    // The file's settings block lost, the customer's written back garbled by stray bytes.
    sim::ControllerOptions options;
    options.settings = kCustomer;
    options.faults.line_losses = {{Kind::FrameLost, 0x05, 1}, {Kind::NoiseBeforeReply, 0x05, 3}};
    start(asTheBuild(options));
    TempFolder folder;
    const RunResult kept = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(settings(), kCustomerKept);
}

TEST_P(BootloaderBuild, TheWindowWritesAgainWhatALineThatLosesFramesLost) {
    for (const bool packed : {true, false}) {
        sim::ControllerOptions options = packed ? sim::ControllerOptions{} : tellingNoPacketSize();
        options.faults.line_losses = {{sim::LineLoss::Kind::FrameLost, 0x02, 5, 1}};
        start(asTheBuild(options));
        LineWindow w(sim->slaveName(), {{"sample_v6_table.hex", kSampleV6}});
        ASSERT_TRUE(w.connect());
        w.load();
        EXPECT_EQ(w.dialog.text(kStatusLine),
                  "Upload finished, device was restarted and reconnected")
            << packed << " " << w.dialog.toolTip(kStatusLine);
        EXPECT_NE(w.dialog.toolTip(kStatusLine).find("written again"), std::string::npos)
            << w.dialog.toolTip(kStatusLine);
        expectWritten(*sim, kSampleV6);
    }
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

INSTANTIATE_TEST_SUITE_P(
    Answers, BootloaderBuild,
    ::testing::Values(Build{"keys_wiped_after_erase", sim::UnlockReply::ClearedAfterErase, false},
                      Build{"keys_wiped_after_writes", sim::UnlockReply::ClearedAfterWrites, false},
                      Build{"keys_echoed", sim::UnlockReply::Echoed, false},
                      Build{"keys_echoed_reset_answered", sim::UnlockReply::Echoed, true},
                      Build{"reset_answered", sim::UnlockReply::ClearedAfterWrites, true},
                      Build{"code_generator_2018", sim::UnlockReply::ClearedAfterErase, false,
                            sim::BootloaderBuild::CodeGenerator2018}),
    [](const ::testing::TestParamInfo<Build>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumo::test
