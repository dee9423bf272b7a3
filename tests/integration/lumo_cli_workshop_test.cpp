// lumo-cli in the workshop: backup and restore, keeping the customer's
// settings across an update, dry runs, the progress line and JSON results.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/cli_fixture.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

using Workshop = CliTest;

const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The one file in the folder whose name begins with `prefix`, or an empty path.
std::filesystem::path onlyFile(const std::filesystem::path& folder, const std::string& prefix) {
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            if (!found.empty()) {
                return {};
            }
            found = entry.path();
        }
    }
    return found;
}

TEST_F(Workshop, BackupAndRestoreRoundTrip) {
    start();
    TempFolder folder;
    const std::string file = (folder.path() / "customer.json").string();
    const RunResult saved = cli({"backup", "PORT", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string text = readText(file);
    EXPECT_NE(text.find("\"device_id\": \"0A55\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"kmh\": 40"), std::string::npos);
    EXPECT_NE(text.find("\"raw\": \"05 02 03 21 19 11 22 00 00 00 00 33\""), std::string::npos);

    ASSERT_EQ(cli({"set", "PORT", "fob1=4", "fob2=1", "open=3", "close=2", "speed=10"}).status, 0);
    ASSERT_NE(settings(), kInitial);
    const RunResult restored = cli({"restore", "PORT", file});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(settings(), kInitial);
    EXPECT_NE(restored.out.find("Speed limit: 25 mph (40 km/h)"), std::string::npos);

    const RunResult again = cli({"backup", "PORT", file});
    EXPECT_EQ(again.status, 2) << "an existing backup is never overwritten";
    EXPECT_EQ(readText(file), text);
    const RunResult json = cli({"backup", "PORT", (folder.path() / "b.json").string(), "--json"});
    EXPECT_EQ(json.out, text);
}

TEST_F(Workshop, RestoreRefusesBadBackupsAndWritesNothing) {
    start();
    TempFolder folder;
    const std::string good = (folder.path() / "good.json").string();
    ASSERT_EQ(cli({"backup", "PORT", good}).status, 0);
    const std::string text = readText(good);
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"not JSON", "fob1=2\n", "not JSON, or cut short"},
        {"cut short", text.substr(0, text.size() / 2), "not JSON, or cut short"},
        {"not a backup", "{\"version\": 5}", "not a settings backup of lumo-cli"},
        {"an unknown field", changed("\"identity\"", "\"colour\": \"red\",\n  \"identity\""),
         "unknown field 'colour' in the backup"},
        {"a fob mode out of range", changed("\"value\": 2", "\"value\": 7"),
         "bad value in 'fob1=7': fob1 takes a mode from 1 to 4"},
        {"a speed out of range", changed("\"mph\": 25,\n      \"kmh\": 40", "\"mph\": 31"),
         "bad value in 'speed=31'"},
        {"a speed that disagrees with itself", changed("\"kmh\": 40", "\"kmh\": 41"),
         "speed_limit.kmh does not match speed_limit.mph"},
        {"another device id", changed("\"device_id\": \"0A55\"", "\"device_id\": \"0A56\""),
         "was made on a controller with device id 0A56, this one has 0A55"},
    };
    ASSERT_EQ(cli({"set", "PORT", "speed=10"}).status, 0);
    const Block before = settings();
    for (const auto& [what, content, message] : cases) {
        const RunResult r = cli({"restore", "PORT", folder.write("bad.json", content).string()});
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(settings(), before) << what;
    }
    const std::string other = folder.write("other.json", std::get<1>(cases[7])).string();
    EXPECT_EQ(cli({"restore", "PORT", other, "--force"}).status, 0);
    EXPECT_EQ(settings(), kInitial);
}

TEST_F(Workshop, UploadKeepsTheCustomersSettingsAndTakesTheNewVersion) {
    sim::ControllerOptions options;
    options.settings = {3, 4, 1, 0x14, 12, 1, 2, 3, 4, 5, 6, 7};  // older firmware, customised
    start(options);
    TempFolder folder;
    const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(r.status, 6) << r.err;  // the sample's vectors below 0x1000 are a warning
    // Version 5 from the file; fobs, remote and speed as they were; reserved from the file.
    EXPECT_EQ(settings(), (Block{5, 4, 1, 0x14, 12, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
    EXPECT_NE(r.out.find("Settings kept"), std::string::npos) << r.out;
    const auto kept = onlyFile(folder.path(), "lumo-settings-0A55-");
    ASSERT_FALSE(kept.empty()) << "the settings file stays for a restore";
    EXPECT_NE(r.out.find("Settings saved to " + kept.filename().string()), std::string::npos);
    EXPECT_NE(readText(kept).find("\"raw\": \"03 04 01 14 0C 01 02 03 04 05 06 07\""),
              std::string::npos);

    const RunResult plain = cli({"upload", "PORT", kSampleV5}, {folder.path()});
    EXPECT_EQ(settings(), kInitial) << "without the flag the file's settings replace them";
    EXPECT_NE(plain.out.find("Note: the update file's settings (fobs, remote clicks, speed limit) "
                             "replaced the controller's. To keep them next time: lumo-cli upload "
                             "--keep-settings PORT FILE\n"),
              std::string::npos)
        << plain.out;
}

TEST_F(Workshop, AControllerLostDuringKeepSettingsLeavesTheSettingsFile) {
    sim::ControllerOptions options;
    options.faults.silent_after_packets = 4;
    start(options);
    TempFolder folder;
    const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(r.status, 5);
    const auto kept = onlyFile(folder.path(), "lumo-settings-");
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(r.err.find("the controller stopped answering"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("lumo-cli restore " + sim->slaveName() + " " + kept.filename().string()),
              std::string::npos)
        << r.err;
}

TEST_F(Workshop, DryRunTellsWhatAnUploadWouldDoWithoutTheController) {
    start();
    const RunResult sample = cli({"upload", "--dry-run", "PORT", kSampleV5});
    EXPECT_EQ(sample.status, 0);
    EXPECT_EQ(sample.out,
              "Update file Software version: 05\n"
              "Lines: 16\n"
              "Flash packets: 9 (72 bytes)\n"
              "EEPROM packets: 1 (12 bytes), over the settings block\n"
              "Skipped records (outside program memory and the EEPROM): 3\n"
              "Warning: 3 record(s) at 0x0000-0x001B lie below 0x1000: the bootloader keeps that "
              "area, they are not written\n"
              "Dry run: nothing was sent to the controller\n");
    TempFolder folder;
    const std::string eeprom = ":0200000400F00A\n:0100100009E6\n:00000001FF\n";
    const std::tuple<const char*, std::string, int, const char*> cases[] = {
        {"bad checksum", ":0410000001020304E3\n" + eeprom, 2,
         "Warning: bad record checksum on line 1: the upload would not start\n"},
        {"beyond the erase", ":047FFE000102030475\n" + eeprom, 2,
         "Warning: program data at 0x8000-0x8001 lies beyond the erased 0x1000-0x7FFF: the "
         "upload would not start\n"},
        {"below 0x1000", ":02000000EF0807\n" + eeprom, 0,
         "Warning: 1 record(s) at 0x0000-0x0001 lie below 0x1000: the bootloader keeps that "
         "area, they are not written\n"},
        {"a type that stops", ":0410000001020304E2\n:0400000500001000E7\n" + eeprom, 0,
         "Warning: the upload stops with \"Unexpected data\" at line 2\n"},
    };
    for (const auto& [what, content, status, warning] : cases) {
        const RunResult r = cli({"upload", "--dry-run", folder.write("f.hex", content).string()});
        EXPECT_EQ(r.status, status) << what;
        EXPECT_NE(r.out.find(warning), std::string::npos) << what << ": " << r.out;
    }
    EXPECT_EQ(packets(), 0u);
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
}

TEST_F(Workshop, ProgressIsOneLiveLineOnATerminalAndPlainLinesOtherwise) {
    start();
    const RunResult terminal = cli({"upload", "PORT", kSampleV5}, {"", true});
    EXPECT_EQ(terminal.status, 6) << terminal.err;
    EXPECT_NE(terminal.out.find("\r[##############################] 100% 13/13 records"),
              std::string::npos)
        << terminal.out;
    EXPECT_NE(terminal.out.find(" B/s  0:00 left"), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find("Progress: "), std::string::npos);

    const RunResult piped = cli({"upload", "PORT", kSampleV5});
    EXPECT_NE(piped.out.find("Progress: 100% (13/13 lines)\n"), std::string::npos);
    EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

TEST_F(Workshop, JsonResultsAreOneObject) {
    start();
    const RunResult info = cli({"info", "PORT", "--json"});
    EXPECT_EQ(info.out,
              "{\"port\":\"" + sim->slaveName() +
                  "\",\"bootloader\":\"0102\",\"device_id\":\"0A55\",\"software_version\":"
                  "5,\"largest_packet\":256,\"erase_row\":64,\"write_block\":64,\"identity\":"
                  "\"Bootloader: 0102, Device ID: 0A55 Soft: 05\"}\n");
    const RunResult upload = cli({"upload", "PORT", kSampleV5, "--json"});
    EXPECT_EQ(upload.status, 6);
    EXPECT_EQ(std::count(upload.out.begin(), upload.out.end(), '\n'), 1) << upload.out;
    for (const char* field :
         {"\"checksum\":\"matching\"", "\"refused\":{\"count\":0,\"first\":null}",
          "\"bootloader_area\":{\"count\":3,\"first\":\"0x0000\"}", "\"missing_replies\":0",
          "\"reconnected\":true", "\"exit_status\":6"}) {
        EXPECT_NE(upload.out.find(field), std::string::npos) << field << ": " << upload.out;
    }
}

}  // namespace
}  // namespace lumo::test
