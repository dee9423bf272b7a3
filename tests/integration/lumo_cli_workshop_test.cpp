// lumo-cli in the workshop: backup and restore, keeping the customer's
// settings across an update, dry runs, the progress line and JSON results.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/pty_server.h"
#include "support/cli_fixture.h"
#include "support/hex_reference.h"
#include "support/temp_folder.h"
#include "update/update_course.h"

namespace lumo::test {
namespace {

using Workshop = CliTest;

// The counts in these tests rest on this file's makeup: 16 lines, 60 flash bytes that go out in
// four packets, one packet for the settings block and three vector records that are not sent. A
// change to it moves the packet counts, the progress totals and the points at which the simulated
// faults strike.
const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";

// A file that cannot be opened gives an empty string, not an error, since nothing can be read from
// the stream. childrenOf leans on this when a process vanishes between being listed and being
// read.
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
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a prefix test that does not search the rest of the name.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            // A second match gives the same empty path as no match, so a caller that asserts a
            // non-empty path also asserts that the run left a single file of that kind.
            if (!found.empty()) {
                return {};
            }
            found = entry.path();
        }
    }
    return found;
}

// Takes a backup, changes the controller, restores and compares the whole settings block, so a
// byte lost on either way shows. The text of the first backup is then the measure for a refused
// second backup and for the JSON output.
TEST_F(Workshop, BackupAndRestoreRoundTrip) {
    start();
    TempFolder folder;
    const std::string file = (folder.path() / "customer.json").string();
    const RunResult saved = cli({"backup", "PORT", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string text = readText(file);
    EXPECT_NE(text.find("\"device_id\": \"0A55\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"kmh\": 40"), std::string::npos);
    // The twelve bytes in order are the version (5), fob1 (2), fob2 (3), the remote byte (0x21,
    // which is 33), the speed limit (0x19, which is 25 mph) and the reserved bytes. 25 mph is 40.2
    // km/h, hence the 40 above.
    EXPECT_NE(text.find("\"raw\": \"05 02 03 21 19 11 22 00 00 00 00 33\""), std::string::npos);

    // fob1 goes from 2 to 4, fob2 from 3 to 1, the speed from 25 to 10, and both remote settings
    // change too, so the restore has to bring back each choice. The check after it makes sure that
    // the block really moved, as the comparison with kInitial would otherwise prove nothing.
    ASSERT_EQ(cli({"set", "PORT", "fob1=4", "fob2=1", "open=3", "close=2", "speed=10"}).status, 0);
    ASSERT_NE(settings(), kInitial);
    const RunResult restored = cli({"restore", "PORT", file});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(settings(), kInitial);
    EXPECT_NE(restored.out.find("Speed limit: 25 mph (40 km/h)"), std::string::npos);

    const RunResult again = cli({"backup", "PORT", file});
    EXPECT_EQ(again.status, 2) << "an existing backup is never overwritten";
    EXPECT_EQ(readText(file), text);
    // The JSON form needs a file name not used yet, because the one above is refused. The
    // controller holds its first settings again by now, so the printed object must equal the first
    // backup letter for letter.
    const RunResult json = cli({"backup", "PORT", (folder.path() / "b.json").string(), "--json"});
    EXPECT_EQ(json.out, text);
}

// The name has 245 + 5 = 250 characters, and common Linux file systems allow 255. A backup that
// first wrote to a working name more than five characters longer than the final one would fail
// here.
TEST_F(Workshop, ABackupTakesAnyNameTheFolderTakes) {
    start();
    TempFolder folder;
    const std::string file = (folder.path() / (std::string(245, 'c') + ".json")).string();
    const RunResult r = cli({"backup", "PORT", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readText(file).find("\"device_id\": \"0A55\""), std::string::npos);
}

TEST_F(Workshop, AfterTwoDashesEveryWordIsTheCommandsOwn) {
    start();
    TempFolder folder;
    // Without the two dashes, "--customer.json" would be read as an option. The second argument of
    // cli is the folder the program runs in, which is where the relative name must appear.
    const RunResult r = cli({"backup", "PORT", "--", "--customer.json"}, {folder.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "--customer.json"));
}

TEST_F(Workshop, FilesMadeTakeTheModeOfAnyNewFile) {
    start();
    // rw-r--r-- as far as the umask lets it: the workshop reads them, unless
    // the user keeps files private.
    const std::pair<mode_t, mode_t> cases[] = {{0, 0644}, {022, 0644}, {077, 0600}};
    // A new file asks for 0644 and the umask takes bits away: 0644 with mask 077 leaves 0600. With
    // mask 0 it must stay 0644 and not widen to 0666, which is why that row is there.
    for (const auto& [mask, mode] : cases) {
        TempFolder folder;
        // The umask belongs to the whole process and is inherited by the programs it starts. It is
        // put back before the first assertion below, because a failing ASSERT leaves the test at
        // once and would hand the changed mask to the tests after it.
        const mode_t before = ::umask(mask);  // the programs started now take it
        const RunResult backup = cli({"backup", "PORT", "customer.json"}, {folder.path()});
        const RunResult upload =
            cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
        ::umask(before);
        ASSERT_EQ(backup.status, 0) << backup.err;
        ASSERT_EQ(upload.status, 0) << upload.err;
        for (const auto& file :
             {folder.path() / "customer.json", onlyFile(folder.path(), "lumo-settings-")}) {
            // The permission bits of std::filesystem have the same values as the POSIX mode bits,
            // so the cast can be compared with an octal mode directly.
            const auto permissions = std::filesystem::status(file).permissions();
            EXPECT_EQ(static_cast<mode_t>(permissions), mode)
                << file << " with umask 0" << std::oct << mask;
        }
    }
}

// Each bad file is made from one good backup by a single edit, so the message can be traced to
// that edit. The controller is first moved away from the backup's settings, so that a refused
// restore which wrote anyway would show.
TEST_F(Workshop, RestoreRefusesBadBackupsAndWritesNothing) {
    start();
    TempFolder folder;
    const std::string good = (folder.path() / "good.json").string();
    ASSERT_EQ(cli({"backup", "PORT", good}).status, 0);
    const std::string text = readText(good);
    // Replaces the first occurrence of `from`, in the good backup unless another text is given. If
    // the pattern is not there, replace gets npos and throws std::out_of_range, so a row whose
    // pattern no longer fits the backup format ends the test instead of passing an unedited file.
    auto changed = [&](const std::string& from, const std::string& to, std::string copy = {}) {
        copy = copy.empty() ? text : copy;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    // The comma before "raw" is removed with it, so the text remains valid JSON and the refusal
    // further down comes from the contents, not from the parser.
    const std::string without_raw =
        changed(",\n  \"raw\": \"05 02 03 21 19 11 22 00 00 00 00 33\"", "");
    // What the row is about, the file's text and a part of the expected message. The order
    // matters: the row with another device id is picked by its index, 9, after the loop. The row
    // with 31 mph drops the kmh line as well, so that the range is refused and not a mismatch
    // between the two speeds.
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
         "speed_limit.kmh does not match speed_limit.mph: 41 where mph 25 is 40"},
        // The words edited and the numbers beside them left as they were.
        {"a fob's mode edited alone",
         changed("\"Disable One Touch (OEM limits)\"", "\"Valet Mode - disable roof operation\""),
         "fob1.mode does not match fob1.value: \"Valet Mode - disable roof operation\" where value "
         "2 is \"Disable One Touch (OEM limits)\""},
        {"a remote's clicks edited alone", changed("\"Disable\"\n", "\"3 Clicks\"\n"),
         "remote.open does not match remote.value: [\"3 Clicks\"] where value 33 is "
         "[\"Disable\"]"},
        {"another device id", changed("\"device_id\": \"0A55\"", "\"device_id\": \"0A56\""),
         "was made on a controller with device id 0A56, this one has 0A55"},
        {"a key twice", changed("\"identity\"", "\"device_id\": \"0A55\",\n  \"identity\""),
         "the key 'device_id' stands twice"},
        {"a byte of 256", changed("\"value\": 2", "\"value\": 256"),
         "fob1.value must be a number from 0 to 255"},
        // Cut to 32 bits, these would be 4, 25 and 17.
        {"a fob beyond 32 bits", changed("\"value\": 2", "\"value\": 4294967300"),
         "fob1.value must be a number from 0 to 255"},
        {"a speed beyond 32 bits", changed("\"mph\": 25", "\"mph\": 4294967321"),
         "speed_limit.mph must be a number from 0 to 255"},
        {"a reserved byte beyond 32 bits", changed("      17,", "      4294967313,"),
         "settings.reserved must hold numbers from 0 to 255"},
        {"a device id of five digits",
         changed("\"device_id\": \"0A55\"", "\"device_id\": \"0A550\""),
         "device_id must be 4 hex digits"},
        {"raw bytes cut short", changed("00 00 00 00 33\"", "00\""), "raw must hold 12 hex bytes"},
        {"more than 1 MiB", text + std::string(1 << 20, ' '), "is larger than 1 MiB, not a backup"},
        {"a remote's close clicks edited alone", changed("\"3 Clicks\"\n", "\"2 Clicks\"\n"),
         "remote.close does not match remote.value: [\"2 Clicks\"] where value 33 is "
         "[\"3 Clicks\"]"},
        // Without the raw bytes, the words are checked against the numbers alone.
        {"a fob's mode edited alone, no raw bytes",
         changed("\"Disable One Touch (OEM limits)\"", "\"Valet Mode - disable roof operation\"",
                 without_raw),
         "fob1.mode does not match fob1.value"},
    };
    // The backup holds 25 mph and the controller now 10, so any restore that went through would
    // change the block that is compared after each case.
    ASSERT_EQ(cli({"set", "PORT", "speed=10"}).status, 0);
    const Block before = settings();
    for (const auto& [what, content, message] : cases) {
        const RunResult r = cli({"restore", "PORT", folder.write("bad.json", content).string()});
        EXPECT_EQ(r.status, 2) << what;
        // One newline means one line of error text, however many things are wrong with the file.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(settings(), before) << what;
    }
    // The file refused in row 9 for its device id is taken with --force, and the speed goes from
    // 10 back to 25. This also shows that the refusal was due to the id and not to the rest of the
    // file.
    const std::string other = folder.write("other.json", std::get<1>(cases[9])).string();
    EXPECT_EQ(cli({"restore", "PORT", other, "--force"}).status, 0);
    EXPECT_EQ(settings(), kInitial);
    // The same device id in lower case is the same controller.
    ASSERT_EQ(cli({"set", "PORT", "speed=10"}).status, 0);
    // 0a55 and 0A55 are the same hexadecimal number, so this restore needs no --force, unlike the
    // one above.
    const std::string lower =
        folder.write("lower.json", changed("\"device_id\": \"0A55\"", "\"device_id\": \"0a55\""))
            .string();
    const RunResult same = cli({"restore", "PORT", lower});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(settings(), kInitial);

    // A FIFO is no backup: refused at once, never waited on.
    const std::string fifo = (folder.path() / "fifo.json").string();
    // Opening a FIFO for reading blocks until some program opens it for writing, and none does
    // here. A restore that opened the path before looking at its type would hang the test rather
    // than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const RunResult r = cli({"restore", "PORT", fifo});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "lumo-cli: " + fifo +
                         " is not a regular file, not a backup; nothing was "
                         "written\n");
}

// An acknowledged write is not enough for success: the restore reads the settings back and
// compares them with what it sent. Status 4 and the message name the field that differs, with the
// value written and the value held.
TEST_F(Workshop, RestoreConfirmsEveryFieldInTheReadBack) {
    sim::ControllerOptions options;
    options.faults.stores_other_speed = true;  // 25 mph written, 26 stored
    start(options);
    TempFolder folder;
    const std::string file = (folder.path() / "customer.json").string();
    // The fault acts on what is stored by a write, so the backup still records the true 25 mph.
    // The restore writes that value, although the controller holds it already, and the read-back
    // then shows 26.
    ASSERT_EQ(cli({"backup", "PORT", file}).status, 0);
    const RunResult r = cli({"restore", "PORT", file});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "lumo-cli: the controller holds other settings than were written: speed: 25 mph "
              "written, 26 mph held: try again\n");
}

// The "raw" line keeps the bytes the backup read, while the numbers above it can be edited by
// hand. Here two numbers are edited and the raw line is left alone, and the restore must take the
// edits together with the values that were not touched.
TEST_F(Workshop, RestoreTakesHeldValuesAsTheyAreAndChangedOnesByTheRulesOfSet) {
    start();
    TempFolder folder;
    const std::string good = (folder.path() / "good.json").string();
    ASSERT_EQ(cli({"backup", "PORT", good}).status, 0);
    std::string text = readText(good);
    // fob1 2 -> 4 and 25 -> 20 mph, changed by a person; fob2 3 stays as held.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"value\": 2", "\"value\": 4"},
          {"\"mph\": 25,\n      \"kmh\": 40", "\"mph\": 20"}}) {
        // The speed edit takes the kmh line out too: 20 mph beside the old 40 km/h would be
        // refused as a speed that disagrees with itself.
        text.replace(text.find(from), from.size(), to);
    }
    // Moves fob2 and the speed away from both the backup and the edit. The 3 expected for fob2 can
    // then come from the file alone, and so can the 20 mph.
    ASSERT_EQ(cli({"set", "PORT", "fob2=1", "speed=5"}).status, 0);
    const RunResult r = cli({"restore", "PORT", folder.write("edited.json", text).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // By position: version 5, fob1 edited to 4, fob2 back to 3, the remote byte unchanged at 0x21,
    // the speed edited to 20, then the reserved bytes as they were.
    EXPECT_EQ(settings(), (Block{5, 4, 3, 0x21, 20, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
}

// The kept result is a merge. The customer's fobs, remote clicks and speed limit are laid over the
// block of the update file, and what is not the customer's choice comes from that file. The test
// covers a copy saved on request, the default without such a copy, and the switch that drops the
// customer's settings.
TEST_F(Workshop, UploadKeepsTheCustomersSettingsWhateverTheyAreAndTakesTheNewVersion) {
    // Customised within the rules of "set", and as a controller may hold
    // them outside those rules: fobs 0 and 5, two clicks set in each remote
    // group and the bits above them, 40 mph. The version, the reserved bytes
    // and the remote byte's bits 6-7 are the new firmware's.
    const std::pair<Block, Block> customers[] = {
        {kCustomer, kCustomerKept},
        {{3, 0, 5, 0xDB, 40, 0xFF, 0, 0x80, 1, 2, 3, 4},
         {5, 0, 5, 0x1B, 40, 0x11, 0x22, 0, 0, 0, 0, 0x33}},
    };
    for (const auto& [customer, expected] : customers) {
        sim::ControllerOptions options;
        options.settings = customer;
        start(options);
        TempFolder folder;
        const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(settings(), expected);
        EXPECT_NE(r.out.find("Settings kept"), std::string::npos) << r.out;
        // The name carries the device id, so this stricter prefix also checks that the copy is
        // marked with the controller it came from.
        const auto kept = onlyFile(folder.path(), "lumo-settings-0A55-");
        ASSERT_FALSE(kept.empty()) << "the settings file stays for a restore";
        EXPECT_NE(r.out.find("Settings saved to " + kept.filename().string()), std::string::npos);

        // The file it left restores the same bytes over the update file's.
        ASSERT_EQ(cli({"upload", "PORT", kSampleV5, "--file-settings"}).status, 0);
        ASSERT_EQ(settings(), kInitial);
        // The restore accepts fobs 0 and 5 and 40 mph, which "set" would refuse, because they are
        // as the controller held them. It leaves the version and the reserved bytes of the new
        // firmware in place, also for the customer who came from version 3.
        const RunResult restored = cli({"restore", "PORT", kept.string()});
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_EQ(settings(), expected);
    }
    // Kept by default, without a copy; the file's settings when asked for.
    sim::ControllerOptions options;
    options.settings = kCustomer;
    start(options);
    TempFolder folder;
    const RunResult plain = cli({"upload", "PORT", kSampleV5}, {folder.path()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(settings(), kCustomerKept);
    EXPECT_NE(plain.out.find("Settings kept (the software version is the new file's):\n"),
              std::string::npos)
        << plain.out;
    EXPECT_TRUE(onlyFile(folder.path(), "lumo-settings-").empty()) << "no copy unless asked";
    // Besides the copy made on request, the upload keeps one of its own in the state folder, named
    // by device id and port. It exists while the customer's settings are at risk and must be gone
    // after a successful write-back.
    EXPECT_FALSE(std::filesystem::exists(
        state.path() / "lumo-config" / "kept-settings" /
        ("lumo-settings-0A55-" + portAsFileNamePart(sim->slaveName()) + ".json")))
        << "dropped once they are back";
    // The customer's settings are replaced on purpose here, so the output has to say so in a note.
    // The controller ends with kInitial, which equals the settings block of the sample file.
    const RunResult files = cli({"upload", "PORT", kSampleV5, "--file-settings"});
    EXPECT_EQ(settings(), kInitial);
    EXPECT_NE(files.out.find("Note: the update file's settings (fobs, remote clicks, speed limit) "
                             "replaced the controller's\n"),
              std::string::npos)
        << files.out;
}

// Covers how a saved copy gets its name: one built from device id, port and time, with a number
// added when that is taken, or one given by the user. A given name that exists stops the upload,
// since choosing another silently would hide where the settings went.
TEST_F(Workshop, KeptSettingsAreNamedByPortNeverOverwrittenAndMayBeNamedByHand) {
    sim::ControllerOptions options;
    options.settings = kCustomer;
    start(options);
    TempFolder folder;
    std::string port = sim->slaveName();  // "pts/3": "pts-3" in a name
    std::replace(port.begin(), port.end(), '/', '-');
    const std::string stem = "lumo-settings-0A55-" + port + "-";
    // Another run on this port has taken the name of every second this one may start in.
    const std::time_t now = std::time(nullptr);
    // Seven names are taken, from one second before now to five seconds after it. A program that
    // starts within that time finds its own stamp in use, whichever second it gets. The stamps use
    // local time, as the names made by the tool must match them.
    for (std::time_t second = now - 1; second <= now + 5; ++second) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&second));
        folder.write(stem + stamp + ".json", "{}");
    }
    const RunResult numbered =
        cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(numbered.status, 0) << numbered.err;
    // The first line of the output names the saved file. The "-2" before ".json" shows that the
    // name was numbered and the file already there was left alone.
    const std::string saved = numbered.out.substr(0, numbered.out.find('\n'));
    EXPECT_TRUE(saved.starts_with("Settings saved to " + stem) && saved.ends_with("-2.json"))
        << saved;
    EXPECT_EQ(settings(), kCustomerKept);

    // The blank is part of a single argument, so the name arrives whole. It is taken relative to
    // the folder the program runs in.
    const RunResult named =
        cli({"upload", "PORT", kSampleV5, "--keep-settings=bench 2.json"}, {folder.path()});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("Settings saved to bench 2.json\n"), std::string::npos) << named.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "bench 2.json"));

    // The controller was erased by the uploads before, so the count is not 0 here. Comparing it
    // before and after shows that the refusal came ahead of another erase.
    const unsigned erases = sim->withModel([](auto& m) { return m.erases(); });
    const RunResult taken =
        cli({"upload", "PORT", kSampleV5, "--keep-settings=bench 2.json"}, {folder.path()});
    EXPECT_EQ(taken.status, 2);
    EXPECT_EQ(taken.err,
              "lumo-cli: bench 2.json exists already: choose another name, nothing is "
              "overwritten: nothing was erased\n");
    EXPECT_EQ(sim->withModel([](auto& m) { return m.erases(); }), erases);
    // An equals sign with nothing after it is an error of its own and does not fall back to the
    // name built from port and time.
    EXPECT_EQ(cli({"upload", "PORT", kSampleV5, "--keep-settings="}).status, 2);
}

TEST_F(Workshop, KeepSettingsOverALineThatLosesFrames) {
    // The file's settings block never reaches the controller and is written
    // again; the customer's settings written back get an acknowledgement
    // garbled by stray bytes, and the read-back shows them held.
    using Kind = sim::LineLoss::Kind;
    sim::ControllerOptions options;
    options.settings = kCustomer;
    // The last number of each entry counts the settings writes. Write 1 is the file's block, which
    // gets lost; write 2 is the same block sent again; write 3 is the customer's block, whose
    // acknowledgement is garbled.
    options.faults.line_losses = {{Kind::FrameLost, 0x05, 1}, {Kind::NoiseBeforeReply, 0x05, 3}};
    start(options);
    TempFolder folder;
    const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // One write is reported as sent again, not two. The customer's block was shown by the
    // read-back to be held, so its garbled acknowledgement did not lead to another write.
    EXPECT_NE(r.out.find("Written again: 1 write was not confirmed at first and written again, "
                         "the first at 0xF00010"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Settings kept"), std::string::npos) << r.out;
    EXPECT_EQ(settings(), kCustomerKept);
}

TEST_F(Workshop, KeepSettingsNeverErasesWithoutTheSettingsSafeOnDisk) {
    start();
    // No file can be made in /proc, not even by root.
    const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {"/proc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("nothing was erased"), std::string::npos) << r.err;
    EXPECT_EQ(sim->withModel([](auto& m) { return m.erases(); }), 0u);
    EXPECT_EQ(packets(), 0u);
}

// Goes through failures from the erase to the final check. Whatever the point, the copy must be on
// disk, and the error text must hold a complete restore command with the port and the name of that
// copy.
TEST_F(Workshop, AControllerLostAtAnyStepLeavesTheSettingsFileAndSaysWhatToDo) {
    struct Case {
        const char* what;
        std::function<void(sim::ControllerOptions&)> fault;
        int status;
        std::vector<const char*> said;
        bool file_settings;  // the update file's settings are left in the controller
    };
    // The status tells two situations apart. It is 5 where the firmware is not confirmed as
    // complete, and 4 where the update is complete but the customer's settings did not get back.
    const Case cases[] = {
        {"the erase unacknowledged",
         [](auto& o) { o.faults.silent_erase = true; },
         5,
         {"the controller did not confirm the erase: it may be erased, run the upload again"},
         false},
        {"silent during the upload",
         [](auto& o) { o.faults.silent_after_packets = 2; },
         5,
         {"the controller stopped answering",
          "its firmware is incomplete: run the same upload again to repair it"},
         false},
        {"settings unread after the restart",
         [](auto& o) { o.faults.no_eeprom_reply_after_restart = true; },
         4,
         {"the update is complete, but the customer's settings were not written back"},
         true},
        // The file's settings block, too, is never held as written.
        {"another speed stored",
         [](auto& o) { o.faults.stores_other_speed = true; },
         5,
         {"the controller holds other settings than were written: speed: 12 mph written, 13 mph "
          "held",
          "firmware incomplete: 1 write not confirmed even when written again, the first at "
          "0xF00010"},
         false},
    };
    for (const auto& c : cases) {
        sim::ControllerOptions options;
        // The speed is 12 mph, which the last case stores as 13. The values differ from the update
        // file's block, so a controller left with the file's settings can be told from one that
        // still has the customer's.
        options.settings = {3, 4, 1, 0x14, 12, 1, 2, 3, 4, 5, 6, 7};
        c.fault(options);
        start(options);
        TempFolder folder;
        const RunResult r = cli({"upload", "PORT", kSampleV5, "--keep-settings"}, {folder.path()});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        const auto kept = onlyFile(folder.path(), "lumo-settings-");
        ASSERT_FALSE(kept.empty()) << c.what;
        for (const char* text : c.said) {
            EXPECT_NE(r.err.find(text), std::string::npos) << c.what << ": " << r.err;
        }
        // The command must be ready to use: it names the port of the running controller and the
        // copy found in the folder, not a placeholder.
        EXPECT_NE(
            r.err.find("lumo-cli restore " + sim->slaveName() + " " + kept.filename().string()),
            std::string::npos)
            << c.what << ": " << r.err;
        // After the restart the settings could not be read, so there was nothing to merge the
        // customer's choices into. The tool then leaves the controller's block untouched, and the
        // file's settings stay.
        if (c.file_settings) {
            EXPECT_EQ(settings(), kInitial) << c.what << ": nothing written over what was unread";
        }
    }
}

// The commands a run printed for the user to run next, each line as printed.
std::vector<std::string> printedCommands(const std::string& err) {
    std::vector<std::string> commands;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // Finds where a message turns into a command. From "lumo-cli: to repair it: lumo-cli
        // upload P F" the match is at the second colon, and skipping two characters leaves
        // "lumo-cli upload P F". Lines without the program's prefix are passed over, and the
        // command is taken to run to the end of the line.
        const std::size_t at = line.find(": lumo-cli ");
        if (line.starts_with("lumo-cli: ") && at != std::string::npos) {
            commands.push_back(line.substr(at + 2));
        }
    }
    return commands;
}

// A command line's words, split at its blanks.
std::vector<std::string> wordsOf(const std::string& command) {
    // Splits at white space and knows nothing of quotes, so it fits commands whose file names have
    // no blanks. Where quoting matters, the tests hand the whole command to a shell instead.
    std::istringstream words(command);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Does what a user would do: lets an upload fail, reads the advice from the error text and follows
// it literally. Afterwards the settings, the program memory and the folder of kept settings must
// be as after an upload that went through, so wrong or incomplete advice fails the test.
TEST_F(Workshop, WhatAStoppedUploadSaysToDoGivesTheCustomerTheirSettingsBack) {
    struct Case {
        const char* what;
        std::function<void(sim::Faults&)> fault;
        std::vector<std::string> extra;  // options of the upload
        int status;
    };
    // The sample goes out in four flash packets and one settings packet. Silence after 2 packets
    // therefore stops it in the middle of the program, and silence after 5 stops it once the
    // file's settings are in the controller.
    const Case cases[] = {
        {"silent half-way", [](sim::Faults& f) { f.silent_after_packets = 2; }, {}, 5},
        {"silent half-way, a copy named",
         [](sim::Faults& f) { f.silent_after_packets = 2; },
         {"--keep-settings=copy.json"},
         5},
        {"silent after the file's settings were written",
         [](sim::Faults& f) { f.silent_after_packets = 5; },
         {},
         5},
        {"the restarted controller's settings unread",
         [](sim::Faults& f) { f.no_eeprom_reply_after_restart = true; },
         {},
         4},
    };
    // Each printed command is run as a shell takes it, letter for letter.
    const std::string path = "PATH=" + std::filesystem::path(LUMO_CLI_PATH).parent_path().string() +
                             ":" + std::getenv("PATH");
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        options.settings = kCustomer;
        start(options);
        TempFolder folder;
        // A name the shell must be told as one word.
        const std::string file = folder.write("customer's v5.hex", readText(kSampleV5)).string();
        std::vector<std::string> upload = {"upload", "PORT", file};
        upload.insert(upload.end(), c.extra.begin(), c.extra.end());
        // The fault is set on the running controller, just before the upload, and cleared again
        // after it. The commands followed later thus meet a controller that works, and their
        // success depends on the advice alone.
        sim->withModel([&](auto& m) { c.fault(m.faults()); });
        const RunResult failed = cli(upload, {folder.path()});
        ASSERT_EQ(failed.status, c.status) << c.what << ": " << failed.err;
        sim->withModel([](auto& m) { m.faults() = sim::Faults{}; });
        // As told: the same upload again, or each command printed, in order.
        const std::vector<std::string> told = printedCommands(failed.err);
        // The advice comes in two forms, a printed upload command or the words "run the same
        // upload again". If a command is printed, the words beside it are not acted on too, as the
        // upload would otherwise run twice.
        const bool upload_printed = std::any_of(told.begin(), told.end(), [](const auto& command) {
            return command.starts_with("lumo-cli upload ");
        });
        const bool same_again =
            !upload_printed && failed.err.find("run the same upload again") != std::string::npos;
        ASSERT_TRUE(same_again || !told.empty()) << c.what << ": " << failed.err;
        // Repeating the upload comes before the printed commands, because a restore needs a
        // controller whose firmware is whole.
        if (same_again) {
            const RunResult again = cli(upload, {folder.path()});
            EXPECT_EQ(again.status, 0) << c.what << ": " << again.err;
        }
        for (const std::string& command : told) {
            // The shell splits the command, so the file name with its apostrophe and blank
            // survives only if the tool quoted it properly. The PATH given here begins with the
            // folder of the tested program, and so the bare word "lumo-cli" finds that one.
            const RunResult followed =
                runProgram("/bin/sh", {"-c", command},
                           own({.folder = folder.path().string(), .environment = {path}}));
            EXPECT_EQ(followed.status, 0) << c.what << ": " << command << ": " << followed.err;
        }
        EXPECT_EQ(settings(), kCustomerKept) << c.what << ": " << failed.err;
        const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
        EXPECT_EQ(actual.flash, expectedImage(kSampleV5).flash) << c.what;
        // is_empty throws if the folder does not exist, so this also requires that the upload made
        // it. A copy left behind could be taken for the customer's choice by a later upload.
        EXPECT_TRUE(std::filesystem::is_empty(state.path() / "lumo-config" / "kept-settings"))
            << c.what << ": nothing left kept once they are back";
    }
}

TEST_F(Workshop, AReadBackTheLineLostIsReadAgainBeforeAWriteBackIsCalledFailed) {
    // The settings block is read at the connection, read back after the
    // file's block went out and after the restart; the fourth reading is
    // the read-back of the customer's choices written back, and its reply is
    // lost: the controller holds them, and a second reading shows it.
    using Kind = sim::LineLoss::Kind;
    sim::ControllerOptions options;
    options.settings = kCustomer;
    // The 4 picks the fourth settings reading, in the order counted above. Another reading added
    // to the upload would move the lost reply to a different step, and this number would have to
    // follow.
    options.faults.line_losses = {{Kind::ReplyLost, 0x04, 4}};
    start(options);
    TempFolder folder;
    const RunResult r = cli({"upload", "PORT", kSampleV5}, {folder.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(settings(), kCustomerKept);
    // The history is parsed as a single JSON value, which works because this upload is the first
    // entry. A second line would make the parse throw.
    const nlohmann::json record = nlohmann::json::parse(readText(historyFile()));
    EXPECT_EQ(record["outcome"], "finished");
    // These are the customer's choices over the file's block: fob1 4, fob2 1, remote byte 0x14 and
    // 0x0C, which is 12 mph, followed by the file's reserved bytes.
    EXPECT_EQ(record["settings_after"], "05 04 01 14 0C 11 22 00 00 00 00 33")
        << "the history records what the read-back shows";
}

// A stopped upload leaves its own copy of the settings for the next attempt. Had "set" not dropped
// that copy, the next upload would write the old choice over the newer one.
TEST_F(Workshop, AChoiceSetAfterAStoppedUploadIsTheOneTheNextUploadKeeps) {
    sim::ControllerOptions options;
    options.settings = kCustomer;
    options.faults.silent_after_packets = 2;
    start(options);
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5}).status, 5);
    // Makes sure there is a copy to be dropped; without this the check for an empty folder after
    // "set" could pass for the wrong reason.
    ASSERT_FALSE(std::filesystem::is_empty(state.path() / "lumo-config" / "kept-settings"));
    sim->withModel([](auto& m) { m.faults() = sim::Faults{}; });
    // The customer decides anew: that choice, not the one kept, is theirs now.
    ASSERT_EQ(cli({"set", "PORT", "fob1=2"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(state.path() / "lumo-config" / "kept-settings"));
    // Taken after "set", so it holds the speed the customer had at that moment. The next upload
    // must carry over that value, index 4, as well as the new fob1 at index 1, which was 4 in
    // kCustomer.
    const Block now = settings();
    ASSERT_EQ(cli({"upload", "PORT", kSampleV5}).status, 0);
    EXPECT_EQ(settings()[1], 2);
    EXPECT_EQ(settings()[4], now[4]);
}

TEST_F(Workshop, TheJsonNamesTheNextStepsTheTextNamesInTheirOrder) {
    TempFolder folder;
    // Index 0 collects the commands from the error text and index 1 those from the "next_commands"
    // list, each split into words so that they can be compared after the port is taken out.
    std::vector<std::vector<std::string>> said[2];
    for (const bool json : {false, true}) {
        sim::ControllerOptions options;
        options.faults.silent_after_packets = 2;
        start(options);
        std::vector<std::string> args = {"upload", "PORT", kSampleV5, "--keep-settings=copy.json"};
        if (json) {
            args.emplace_back("--json");
        }
        // The first run saved copy.json, and a name in use is refused. Both this file and the
        // tool's own kept copy are cleared, so that the JSON run starts from the same point as the
        // text run.
        std::filesystem::remove(folder.path() / "copy.json");
        std::filesystem::remove_all(state.path() / "lumo-config" / "kept-settings");
        const RunResult r = cli(args, {folder.path()});
        ASSERT_EQ(r.status, 5) << r.err;
        if (!json) {
            for (const std::string& command : printedCommands(r.err)) {
                said[0].push_back(wordsOf(command));
            }
            continue;
        }
        const nlohmann::json result = nlohmann::json::parse(r.out);
        for (const auto& command : result["next_commands"]) {
            said[1].push_back(wordsOf(command.get<std::string>()));
        }
    }
    ASSERT_EQ(said[0].size(), 2u) << "the same upload, then the restore of the copy";
    EXPECT_EQ(said[0].front()[1], "upload");
    EXPECT_EQ(said[0].back()[1], "restore");
    // The port differs between the two runs' controllers: compare the rest.
    for (auto& commands : said) {
        for (auto& command : commands) {
            // Word 0 is "lumo-cli", word 1 the command and word 2 the port, so erasing index 2
            // leaves the parts that must agree. It relies on the port standing straight after the
            // command in each printed line.
            command.erase(command.begin() + 2);
        }
    }
    EXPECT_EQ(said[1], said[0]);
}

// A dry run judges the file alone. It works with a port or without one, gives the counts an upload
// would have and ends with whether the upload would start. The checks at the end show that no
// packet and no restart reached the controller in any of these runs.
TEST_F(Workshop, DryRunTellsWhatAnUploadWouldDoWithoutTheController) {
    start();
    const RunResult sample = cli({"upload", "--dry-run", "PORT", kSampleV5});
    EXPECT_EQ(sample.status, 0);
    // Counted as the upload sends them: the records that share a write block
    // in one packet; record by record, one a record.
    const RunResult one_each = cli({"upload", "--dry-run", kSampleV5, "--record-by-record"});
    // The same 60 bytes take 6 packets when each record goes out alone, against 4 when the records
    // that share a write block are joined.
    EXPECT_NE(one_each.out.find("Flash packets: 6 (60 bytes)\n"), std::string::npos)
        << one_each.out;
    EXPECT_EQ(sample.out,
              "Update file Software version: 05\n"
              "Lines: 16\n"
              "Flash packets: 4 (60 bytes)\n"
              "EEPROM packets: 1 (12 bytes), over the settings block\n"
              "Skipped records (outside program memory and the EEPROM): 3\n"
              "Note: 3 records at 0x0000-0x001B hold the reset and interrupt vectors, which the "
              "bootloader keeps: not sent\n"
              "Dry run: the upload would start; nothing was sent to the controller\n");
    TempFolder folder;
    // Three Intel HEX records: the first sets the upper address to 0x00F0, the second puts the
    // byte 09 at 0xF00010 in the settings block, and the third ends the file. They come last in
    // the cases, because the upper address would otherwise apply to the program records too.
    const std::string eeprom = ":0200000400F00A\n:0100100009E6\n:00000001FF\n";
    // In the first row the bytes add up to 0x1E, so the right checksum is 0xE2 and not 0xE3. In
    // the second, four bytes from 0x7FFE reach 0x8001, and the last two lie past the end of the
    // erased memory. The other rows have valid checksums, so their refusals have the reason named.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"bad checksum", ":0410000001020304E3\n" + eeprom,
         "Bad checksum on line 1: the update file is damaged, nothing was erased\n"},
        {"beyond the erase", ":047FFE000102030475\n" + eeprom,
         "Not started: program data at 0x8000-0x8001 lies beyond the erased memory "
         "(0x1000-0x7FFF), nothing was erased\n"},
        {"in the bootloader's area", ":020100000102FA\n" + eeprom,
         "Not started: program data at 0x0100-0x0101 lies in the bootloader's area below "
         "0x1000: the file is not built for the bootloader, nothing was erased\n"},
        {"a type that stops", ":0410000001020304E2\n:0400000500001000E7\n" + eeprom,
         "Not started: line 2 is a record of type 05, which the upload cannot send; nothing was "
         "erased\n"},
    };
    for (const auto& [what, content, refusal] : cases) {
        const RunResult r = cli({"upload", "--dry-run", folder.write("f.hex", content).string()});
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_NE(r.out.find(refusal), std::string::npos) << what << ": " << r.out;
        // The reason for the refusal and the verdict are both on the normal output, not the error
        // stream, since telling them is the purpose of a dry run.
        EXPECT_NE(r.out.find("Dry run: the upload would not start"), std::string::npos) << what;
    }
    EXPECT_EQ(packets(), 0u);
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
}

TEST_F(Workshop, ProgressIsOneLiveLineOnATerminalAndPlainLinesOtherwise) {
    start();
    // The second value in the braces gives the program a terminal as its output. There the
    // progress is one line redrawn after a carriage return, and the plain "Progress: " lines must
    // be absent.
    const RunResult terminal = cli({"upload", "PORT", kSampleV5}, {"", true});
    EXPECT_EQ(terminal.status, 0) << terminal.err;
    EXPECT_NE(terminal.out.find("\r[##############################] 100% 16/16 records"),
              std::string::npos)
        << terminal.out;
    EXPECT_NE(terminal.out.find(" B/s  0:00 left"), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find("Progress: "), std::string::npos);

    // Through a pipe it is the reverse: whole lines and no carriage return at all, so that a log
    // stays readable.
    const RunResult piped = cli({"upload", "PORT", kSampleV5});
    EXPECT_NE(piped.out.find("Progress: 100% (16/16 records)\n"), std::string::npos);
    EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

// Scripts read this output, so the exact form counts: one object on one line, for success and for
// failure alike. The error text goes to the error stream in addition, for a person watching.
TEST_F(Workshop, JsonResultsAreOneObject) {
    start();
    const RunResult info = cli({"info", "PORT", "--json"});
    // Compared as a whole, so a field that is added, renamed or moved fails here. The version is
    // the number 5, while the bootloader and the device id are strings that keep their leading
    // zeros.
    EXPECT_EQ(info.out,
              "{\"port\":\"" + sim->slaveName() +
                  "\",\"bootloader\":\"0102\",\"device_id\":\"0A55\",\"software_version\":"
                  "5,\"largest_packet\":256,\"erase_row\":64,\"write_block\":64,\"identity\":"
                  "\"Bootloader: 0102, Device ID: 0A55 Soft: 05\"}\n");
    const RunResult upload = cli({"upload", "PORT", kSampleV5, "--json"});
    EXPECT_EQ(upload.status, 0);
    EXPECT_EQ(std::count(upload.out.begin(), upload.out.end(), '\n'), 1) << upload.out;
    for (const char* field :
         {"\"lines\":16,\"stopped_at_record\":null", "\"checksum\":\"matching\"",
          "\"refused\":{\"count\":0,\"first\":null}", "\"vectors_not_sent\":3",
          "\"missing_replies\":0", "\"reconnected\":true",
          "\"state\":\"Upload finished, device was restarted and reconnected\"",
          "\"exit_status\":0"}) {
        EXPECT_NE(upload.out.find(field), std::string::npos) << field << ": " << upload.out;
    }
    // A failure is one JSON object too: the error and the exit status.
    TempFolder folder;
    const std::string damaged =
        folder.write("d.hex", ":0410000001020304E3\n:00000001FF\n").string();
    // The arguments and a part of the expected output: a port that does not exist (status 3), a
    // damaged file (status 2), and a backup aimed at a file that exists. The last one names the
    // sample itself, which must come out unharmed.
    const std::pair<std::vector<std::string>, std::string> failures[] = {
        {{"info", "/dev/lumo-no-such-port", "--json"}, "\"exit_status\":3}\n"},
        {{"upload", "PORT", damaged, "--json"},
         "Bad checksum on line 1: the update file is damaged, nothing was erased\","
         "\"exit_status\":2}\n"},
        {{"backup", "PORT", kSampleV5, "--json"}, "exists already"},
    };
    for (const auto& [args, tail] : failures) {
        const RunResult r = cli(args);
        EXPECT_NE(r.status, 0) << args[0];
        // rfind from position 0 checks that the output begins with the error field, so nothing may
        // be printed ahead of the object.
        EXPECT_EQ(r.out.rfind("{\"error\":\"", 0), 0u) << args[0] << ": " << r.out;
        EXPECT_NE(r.out.find(tail), std::string::npos) << args[0] << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_FALSE(r.err.empty()) << "the error still goes to the error stream";
    }
}

}  // namespace
}  // namespace lumo::test

namespace lumo::test {
namespace {

using Json = nlohmann::json;

// The entry of 'ports --probe --json' for one port.
Json probed(const Json& all, const std::string& name) {
    // A port that is not in the list gives a null value, which is not the same as an entry whose
    // "controller" is null.
    for (const Json& port : all["ports"]) {
        if (port["name"] == name) {
            return port;
        }
    }
    return {};
}

// Three kinds of port are probed together: one where a controller answers, one that another
// program holds and one that does not exist. Each must get its own entry, and the probe must leave
// the held port and the settings alone.
TEST_F(Workshop, PortsProbeTellsWhatAnswersOnEachPortAndWritesNothing) {
    start();
    const Block before = settings();
    sim::SimulatedController held_one({});
    ASSERT_TRUE(held_one.ok()) << held_one.error();
    // Another program holds the second controller's port: as lumo-cli does,
    // or with TIOCEXCL alone, which root could open all the same.
    const std::pair<const char*, std::function<int(int)>> holds[] = {
        {"flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }},
        {"TIOCEXCL", [](int fd) { return ::ioctl(fd, TIOCEXCL); }},
    };
    for (const auto& [how, hold] : holds) {
        SCOPED_TRACE(how);
        // O_NOCTTY keeps the port from becoming the controlling terminal of the test process. The
        // descriptor stays open through both runs below, because closing it gives up the hold that
        // they are meant to meet.
        const int holder = ::open(("/dev/" + held_one.slaveName()).c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(hold(holder), 0);

        const RunResult r =
            cli({"ports", "--probe", "PORT", held_one.slaveName(), "pts/4095", "--json"});
        // Runs while the port is still held. The port named for "auto" has a working controller
        // behind it, so status 3 shows that a held port is not counted as an answer.
        const RunResult automatic = cli({"--port=" + held_one.slaveName(), "info", "auto"});
        ::close(holder);
        ASSERT_EQ(r.status, 0) << r.err;
        const Json all = Json::parse(r.out);
        const Json found = probed(all, sim->slaveName());
        EXPECT_EQ(found["controller"]["device_id"], "0A55") << found;
        EXPECT_EQ(found["controller"]["software_version"], 5) << found;
        EXPECT_TRUE(found["problem"].is_null()) << found;
        EXPECT_EQ(probed(all, held_one.slaveName())["problem"], "held by another program");
        // The text of the problem proves that the port has an entry. The null controller on the
        // next line would also be seen if the port were missing from the list.
        EXPECT_EQ(probed(all, "pts/4095")["problem"], "no such device");
        EXPECT_TRUE(probed(all, "pts/4095")["controller"].is_null());
        EXPECT_EQ(automatic.status, 3) << automatic.err << "auto counts no held port";
        EXPECT_EQ(held_one.withModel([](auto& m) { return m.framesReceived(); }), 0u)
            << "a port held by another program is never written to";
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(packets(), 0u);
    }

    const RunResult text = cli({"ports", "--probe", "PORT"});
    // The plain form has the port, how it came to be in the list and the identity of the
    // controller, separated by tabs.
    EXPECT_NE(
        text.out.find(sim->slaveName() + "\tnamed\tBootloader: 0102, Device ID: 0A55 Soft: 05\n"),
        std::string::npos)
        << text.out;
}

TEST_F(Workshop, AutoIsTheOnePortWhereAControllerAnswers) {
    start();
    // The --port option adds the simulated port to those that "auto" looks at. Without it the
    // simulated controller is not found, which the run with no answer below makes use of.
    const std::string given = "--port=" + sim->slaveName();
    const RunResult one = cli({given, "info", "auto", "--json"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(Json::parse(one.out)["port"], sim->slaveName()) << "the port found stands for auto";

    // None, or two: nothing is written, and what was found is said.
    const RunResult none = cli({"set", "auto", "speed=20"});
    EXPECT_EQ(none.status, 3) << none.err;
    EXPECT_NE(none.err.find("auto: "), std::string::npos) << none.err;
    sim::SimulatedController second({});
    ASSERT_TRUE(second.ok()) << second.error();
    // --port takes its port after a blank too.
    const RunResult two = cli({given, "--port", second.slaveName(), "set", "auto", "speed=20"});
    // With two answers "auto" refuses to choose and lists them. The speeds of both controllers are
    // checked afterwards, because a write to either one would be a write to a controller the user
    // did not name.
    EXPECT_EQ(two.status, 3) << two.err;
    EXPECT_NE(two.err.find("controllers answer on 2 ports"), std::string::npos) << two.err;
    EXPECT_NE(two.err.find(second.slaveName() + ": Bootloader"), std::string::npos) << two.err;
    EXPECT_EQ(settings()[4], 25) << "the speed limit as it was";
    EXPECT_EQ(second.withModel([](auto& m) { return m.settings(); })[4], 25);

    // all: every port where a controller answers, for the commands that take several.
    const RunResult every =
        cli({"verify", "all", kSampleV5, "--json", given, "--port", second.slaveName()});
    EXPECT_EQ(every.status, 5) << every.err << "neither holds the file";
    std::vector<std::string> checked;
    const Json told = Json::parse(every.out);
    for (const Json& check : told["checks"]) {
        checked.push_back(check["port"]);
    }
    // The order is that of the --port options, although one was given with an equals sign and the
    // other after a blank.
    EXPECT_EQ(checked, (std::vector<std::string>{sim->slaveName(), second.slaveName()}))
        << every.out;
}

// Four controllers at once, the second falling silent on the way: the
// other three are updated whole, each keeps its own settings and history
// line, and the table tells which failed and what to do.
TEST_F(Workshop, SeveralPortsAtOnceOneFailingLeavesTheOthersUpdated) {
    TempFolder folder;
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    std::vector<std::unique_ptr<sim::SimulatedController>> controllers;
    std::string ports;
    for (int i = 0; i < 4; ++i) {
        sim::ControllerOptions options;
        // Only the second controller gets the fault. The loops further down therefore compare
        // their findings with `i != 1`.
        if (i == 1) {
            options.faults.silent_after_packets = 3;
        }
        controllers.push_back(std::make_unique<sim::SimulatedController>(options));
        ASSERT_TRUE(controllers.back()->ok()) << controllers.back()->error();
        ports += (i == 0 ? "" : ",") + controllers.back()->slaveName();
    }
    // Started directly with the real port names joined by commas, in a folder of its own, where
    // the settings files of the four controllers must end up.
    const RunResult r = runProgram(LUMO_CLI_PATH, {"upload", ports, file, "--keep-settings"},
                                   own({.folder = folder.path().string()}));
    EXPECT_EQ(r.status, 5) << r.err;
    const sim::MemoryImage expected = expectedImage(file);
    const std::size_t header = r.out.find("PORT ");
    ASSERT_NE(header, std::string::npos) << r.out;
    // The distance from "PORT" to "DEVICE" in the heading gives the width of the first column. A
    // row is then the name padded to that width and the id: with a width of 7, "pts/12" gets one
    // blank before "0A55".
    const std::size_t device_column = r.out.find("DEVICE", header) - header;
    for (int i = 0; i < 4; ++i) {
        auto& controller = *controllers[static_cast<std::size_t>(i)];
        const std::string name = controller.slaveName();
        const auto image = controller.withModel([](auto& m) { return sim::imageOf(m); });
        // Compares two truths: the program memory matches the file exactly where the controller
        // did not fail. A stopped controller that matched would be as wrong as a finished one that
        // did not.
        EXPECT_EQ(image.flash == expected.flash, i != 1) << name;
        // Plain lines name their port; the table has a row a port.
        EXPECT_EQ(r.out.find(name + ": Progress: 100%") != std::string::npos, i != 1) << name;
        const std::string row =
            "\n" + name + std::string(device_column - name.size(), ' ') + "0A55";
        EXPECT_NE(r.out.find(row, header), std::string::npos) << r.out;
    }
    const std::string failed = controllers[1]->slaveName();
    const std::size_t failed_row = r.out.find("\n" + failed + " ", header) + 1;
    ASSERT_NE(failed_row, std::string::npos) << r.out;
    const std::string row = r.out.substr(failed_row, r.out.find('\n', failed_row) - failed_row);
    EXPECT_NE(row.find("stopped"), std::string::npos) << row;
    // The next step is in two parts and in this order: the upload first, with the options as
    // given, then the restore of the copy saved for this controller.
    EXPECT_NE(
        row.find("lumo-cli upload " + failed + " " + file +
                 " --keep-settings, then lumo-cli restore " + failed + " lumo-settings-0A55-"),
        std::string::npos)
        << "the next step: " << row;
    EXPECT_NE(r.err.find("lumo-cli: " + failed + ": "), std::string::npos) << r.err;

    std::size_t kept_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        kept_files += entry.path().filename().string().starts_with("lumo-settings-") ? 1 : 0;
    }
    // The stopped controller has a copy too, as it is saved before the erase. The four have the
    // same device id, so the port in the name is what keeps their files apart.
    EXPECT_EQ(kept_files, 4u) << "a settings file a controller";
    std::istringstream history(readText(historyFile()));
    std::size_t lines = 0;
    for (std::string line; std::getline(history, line);) {
        ++lines;
    }
    // One line for each upload, the stopped one included, even though four programs write to the
    // same history at about the same time.
    EXPECT_EQ(lines, 4u);

    // The same check after the batch answers whether every controller got it.
    const RunResult checked = runProgram(LUMO_CLI_PATH, {"verify", ports, file}, own());
    EXPECT_EQ(checked.status, 5) << checked.err;
    for (int i = 0; i < 4; ++i) {
        const std::string name = controllers[static_cast<std::size_t>(i)]->slaveName();
        // The search starts at the table's heading, so a message above it that mentions the port
        // is not taken for its row.
        const std::size_t at = checked.out.find("\n" + name + " ", checked.out.find("FOUND"));
        ASSERT_NE(at, std::string::npos) << checked.out;
        const std::string line = checked.out.substr(at + 1, checked.out.find('\n', at + 1) - at);
        EXPECT_EQ(line.find("holds the file") != std::string::npos, i != 1) << line;
    }
}

// The table tells a controller whose program was only compared by its
// checksums from one read back.
TEST_F(Workshop, SeveralPortsCheckedTellWhereOnlyChecksumsWereCompared) {
    start();
    sim::ControllerOptions without_read;
    // This controller does not answer when its program memory is read. The upload and the check
    // still succeed on it, but the check then rests on checksums, and the table must say so.
    without_read.faults.no_flash_read_reply = true;
    sim::SimulatedController& summed = another(without_read);
    const std::string ports = sim->slaveName() + "," + summed.slaveName();
    ASSERT_EQ(runProgram(LUMO_CLI_PATH, {"upload", ports, kSampleV5}, own()).status, 0);
    const RunResult checked = runProgram(LUMO_CLI_PATH, {"verify", ports, kSampleV5}, own());
    EXPECT_EQ(checked.status, 0) << checked.err;
    // Returns the port's row without its newline, or an empty string if there is none, so that
    // ends_with fails on a missing row. The ending matters: "holds the file" must not be followed
    // by the remark on checksums for the first controller.
    const auto found = [&](const std::string& name) {
        const std::size_t at = checked.out.find("\n" + name + " ", checked.out.find("FOUND"));
        return at == std::string::npos
                   ? std::string()
                   : checked.out.substr(at + 1, checked.out.find('\n', at + 1) - at - 1);
    };
    EXPECT_TRUE(found(sim->slaveName()).ends_with("  holds the file")) << checked.out;
    EXPECT_TRUE(found(summed.slaveName()).ends_with("  holds the file, by checksums only"))
        << checked.out;
}

TEST_F(Workshop, SeveralPortsAtOnceCheckTheFileBeforeAnyIsTouched) {
    start();
    TempFolder folder;
    // The bytes of the first record add up to 0x1EB, whose low byte 0xEB calls for the checksum
    // 0x15, but the record has 0x16. The file is therefore refused as damaged.
    const std::string damaged =
        folder.write("damaged.hex", ":0400000000EF08F016\n:00000001FF\n").string();
    // The second name has an "x" added and is no port. Status 2 instead of a port error shows that
    // the file was judged before either port was tried.
    const std::string ports = sim->slaveName() + "," + sim->slaveName() + "x";
    const RunResult refused = cli({"upload", ports, damaged});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), 0u);
    // Lists that are refused for their own sake: a port given twice, a name left empty by a
    // trailing comma, and one fixed file name for the settings of several controllers, which could
    // hold those of one at most.
    const struct {
        std::string ports;
        std::string args;
        const char* said;
    } cases[] = {
        {sim->slaveName() + "," + sim->slaveName(), "", "is named twice"},
        {sim->slaveName() + ",", "", "an empty port name"},
        {sim->slaveName() + ",pts/4095", "--keep-settings=mine.json", "several controllers"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"upload", c.ports, kSampleV5};
        if (!c.args.empty()) {
            args.push_back(c.args);
        }
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 2) << c.ports;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), 0u);
}

// Ports as a person writes them: a link beside the working folder, a list
// with a blank after each comma, ports apart where commas were meant.
TEST_F(Workshop, PortsAreTakenAsAShellUserWritesThem) {
    start();
    sim::SimulatedController second({});
    ASSERT_TRUE(second.ok()) << second.error();
    TempFolder folder;
    // The link lies one folder above the one the program runs in. Both spellings lead to it only
    // if they are taken relative to that folder and not as names below /dev.
    std::filesystem::create_symlink(sim->slavePath(), folder.path() / "sim1");
    std::filesystem::create_directory(folder.path() / "lab");
    const SpawnOptions in_lab = own({.folder = (folder.path() / "lab").string()});
    for (const char* link : {"./../sim1", "../sim1"}) {
        const RunResult info = runProgram(LUMO_CLI_PATH, {"info", link}, in_lab);
        EXPECT_EQ(info.status, 0) << link << ": " << info.err;
    }

    const std::string a = sim->slaveName();
    const std::string b = second.slaveName();
    // The list with its blank is one argument. The blank must not become part of the second port's
    // name, and the checks must come out in the order given.
    const RunResult spaced = cli({"verify", a + ", " + b, kSampleV5, "--json"});
    const Json checks = Json::parse(spaced.out, nullptr, false)["checks"];
    ASSERT_EQ(checks.size(), 2u) << spaced.out << spaced.err;
    EXPECT_EQ(checks[0]["port"], a);
    EXPECT_EQ(checks[1]["port"], b);

    // When the words before the update file could be ports, the message joins them with commas as
    // a suggestion, even one like "x" that is no port. When an update file stands earlier in the
    // line, there is no such list to suggest, and the plain message follows.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"upload", a, b, kSampleV5},
         "upload takes a port and an update file (several ports are named with commas between "
         "them: " +
             a + "," + b + ")"},
        {{"verify", a, b, "x", kSampleV5},
         "verify takes a port, or several, and an update file (several ports are named with "
         "commas between them: " +
             a + "," + b + ",x)"},
        // An update file before the last word: no ports apart.
        {{"upload", a, kSampleV5, "extra"}, "upload takes a port and an update file (see"},
    };
    for (const auto& c : cases) {
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
}

// One port works and one does not exist. In JSON each port has its exit status, its result and its
// messages side by side, so a caller can tell which failed; the whole run ends with 5, although
// the missing port's own status is 3.
TEST_F(Workshop, SeveralPortsInJsonGiveWhatEachPortsLumoCliSaidAsItSaidIt) {
    start();
    const std::string missing = "/dev/lumo-no-such-port";
    const RunResult r = cli({"upload", sim->slaveName() + "," + missing, kSampleV5, "--json"});
    EXPECT_EQ(r.status, 5) << r.err;
    // The messages are inside the object, and so the error stream stays empty when several ports
    // are handled in JSON.
    EXPECT_EQ(r.err, "");
    const nlohmann::json out = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(out.is_object()) << r.out;
    ASSERT_EQ(out["uploads"].size(), 2u) << r.out;
    const nlohmann::json& done = out["uploads"][0];
    EXPECT_EQ(done["exit_status"], 0);
    EXPECT_EQ(done["result"]["outcome"], "finished");
    EXPECT_EQ(done["messages"], nlohmann::json::array());
    const nlohmann::json& none = out["uploads"][1];
    EXPECT_EQ(none["exit_status"], 3);
    EXPECT_TRUE(none["result"].is_null());
    // The text names the port twice, once from the advice and once from the failed open, and must
    // be passed on in full. The run without JSON puts the port's name in front of it once more.
    const std::string said = missing +
                             ": no such device. Plug the adapter in, then choose its port. " +
                             missing + ": open failed: No such file or directory";
    EXPECT_EQ(none["messages"], nlohmann::json::array({said}));

    // Without JSON, each message is said once with the name of its port, and
    // a port with no result has it as its next step.
    const RunResult told = cli({"upload", sim->slaveName() + "," + missing, kSampleV5});
    EXPECT_EQ(told.status, 5);
    EXPECT_EQ(told.err, "lumo-cli: " + missing + ": " + said + "\n");
    EXPECT_NE(told.out.find("no controller  " + said), std::string::npos) << told.out;
}

// The lumo-cli programs a lumo-cli runs, one a port, that have not ended.
std::vector<pid_t> childrenOf(pid_t parent) {
    // Linux lists the children of one thread here, in this case the main thread of `parent`. A
    // child started from another thread of that process would not be in this list.
    std::ifstream listed("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; listed >> child;) {
        // The child may be gone by now, which gives an empty text. rfind then returns npos, adding
        // 2 wraps around to 1, and the size check below rejects it.
        const std::string stat = readText("/proc/" + std::to_string(child) + "/stat");
        // The line looks like "1234 (lumo-cli) S ...". The name may itself contain blanks or
        // brackets, so the last bracket is looked for, and the state letter is two characters
        // after it.
        const std::size_t state = stat.rfind(')') + 2;  // after the program's name
        // State Z is a process that has ended but has not been waited for by its parent. It is
        // still listed, but a signal would have no effect on it.
        if (state < stat.size() && stat[state] != 'Z') {
            children.push_back(child);
        }
    }
    return children;
}

// Reads the lines of an upload on several ports until a port's progress
// shows; false where it ended first.
bool progressShows(ChildProcess& upload) {
    // An empty string is taken as the end of the output, so the loop ends when the program does
    // and does not wait for a progress line that will not come.
    for (std::string line = upload.readLine(); !line.empty(); line = upload.readLine()) {
        if (line.find(": Progress: ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// lumo-cli uploading `file` record by record to two ports at once, once
// the progress of one shows; null where the uploads ended first.
std::unique_ptr<ChildProcess> uploadOnBoth(const std::string& a, const std::string& b,
                                           const std::string& file, const SpawnOptions& options) {
    // Sent record by record, the file takes more packets, so more of the upload is still ahead
    // when the first progress line shows and a test wants to step in.
    auto upload = std::make_unique<ChildProcess>(
        LUMO_CLI_PATH, std::vector<std::string>{"upload", a + "," + b, file, "--record-by-record"},
        options);
    return progressShows(*upload) ? std::move(upload) : nullptr;
}

// The signals go to the program of one port, not to the one that started it. The run as a whole
// must end with status 5 in both cases and still tell the user how to repair the controller, even
// when the program that was uploading had no chance to say it.
TEST_F(Workshop, AnUploadOfSeveralEndedAtOnceOnItsPortSaysHowToRepairItThroughTheOneThatRanIt) {
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    // What is sent and what must be said. "PORT" in the texts stands for the real port, which is
    // known only once the controller runs, and a null `row` means that the table is not checked
    // for that ending.
    struct Ending {
        const char* what;
        std::vector<int> signals;  // sent to that port's lumo-cli alone
        std::string said;          // by the one that ran it, after the port's name
        const char* row;           // the table's outcome and next step, as a pattern
    };
    // The same upload, its options as given.
    const std::string repair = "lumo-cli upload PORT " + file + " --record-by-record";
    const Ending endings[] = {
        // As when a service manager sends SIGTERM to every process of the
        // group and the one that ran it passes its own on: the port's
        // lumo-cli says its last words itself.
        {"two SIGTERMs",
         {SIGTERM, SIGTERM},
         "upload ended at once by a second signal: the controller may be erased and its firmware "
         "incomplete\nlumo-cli: PORT: to repair it, run the same upload again: " +
             repair + "\n",
         nullptr},
        // Killed, it says nothing: the one that ran it knows it had begun the erase.
        {"SIGKILL",
         {SIGKILL},
         "lumo-cli ended by signal 9: the controller may be erased and its firmware incomplete; "
         "to repair it: " +
             repair + "\n",
         " +- +- +- +ended by signal 9 +"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        start();
        const std::string port = sim->slaveName();
        // The other port does not exist, so its program ends by itself. That leaves one child,
        // which makes it certain that the signals below go to the upload of the simulated
        // controller.
        auto upload = uploadOnBoth(port, "/dev/lumo-no-such-port", file, own());
        ASSERT_TRUE(upload) << "the upload ended before its progress showed";
        // The controller falls silent once the upload is under way. The program then waits for a
        // reply and cannot finish before the signals arrive.
        sim->withModel([](auto& m) { m.faults().silent = true; });  // a packet stays in flight
        const std::vector<pid_t> children = childrenOf(upload->pid());
        ASSERT_EQ(children.size(), 1u) << "the missing port's has ended";
        for (const int signal : ending.signals) {
            ::kill(children[0], signal);
            // Two pending signals of the same kind are merged into one. The pause lets the first
            // SIGTERM be handled, so that the second arrives as a second one.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(upload->wait(), 5) << upload->err;
        // Puts the real port in place of each "PORT". The search goes on from the place just
        // replaced, which ends because a name like "pts/3" does not contain the word itself.
        const auto named = [&port](std::string text) {
            for (std::size_t at = text.find("PORT"); at != std::string::npos;
                 at = text.find("PORT", at)) {
                text.replace(at, 4, port);
            }
            return text;
        };
        EXPECT_NE(upload->err.find("lumo-cli: " + port + ": " + named(ending.said)),
                  std::string::npos)
            << upload->err;
        if (ending.row != nullptr) {
            const std::size_t row = upload->out.find("\n" + port + " ", upload->out.find("NEXT"));
            ASSERT_NE(row, std::string::npos) << upload->out;
            const std::string line =
                upload->out.substr(row + 1, upload->out.find('\n', row + 1) - row - 1);
            // regex_match covers the whole row, so nothing may follow the repair command. The
            // three dashes are columns for which a killed program left no result.
            EXPECT_TRUE(std::regex_match(line, std::regex(port + ending.row + named(repair))))
                << line;
        }
    }
}

TEST_F(Workshop, CtrlCStopsEveryUploadOfSeveralAndSaysHowToRepairEach) {
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    // To the one program (kill), or to its whole job as the terminal sends
    // Ctrl-C: each port's lumo-cli hears it once either way, and stops.
    for (const bool to_job : {false, true}) {
        SCOPED_TRACE(to_job ? "to the job" : "to the program");
        start();
        sim::SimulatedController second({});
        ASSERT_TRUE(second.ok()) << second.error();
        auto upload =
            uploadOnBoth(sim->slaveName(), second.slaveName(), file, own({.own_job = true}));
        ASSERT_TRUE(upload) << "the uploads ended before their progress showed";
        ChildProcess& child = *upload;
        if (to_job) {
            child.signalJob(SIGINT);
        } else {
            child.signal(SIGINT);
        }
        // 130 is 128 + 2, the usual status after SIGINT, whose number is 2. The program handled
        // the signal and exited, so its messages and its table are complete.
        EXPECT_EQ(child.wait(), 130) << child.err;
        for (sim::SimulatedController* controller : {sim.get(), &second}) {
            const std::string name = controller->slaveName();
            // An interrupted controller must not be restarted, since its firmware is incomplete at
            // that point.
            EXPECT_EQ(controller->withModel([](auto& m) { return m.restarts(); }), 0u) << name;
            EXPECT_NE(child.err.find("lumo-cli: " + name + ": upload interrupted at record "),
                      std::string::npos)
                << child.err;
            // Its row in the table: the controller, not restarted, and the upload that repairs it.
            const std::size_t row = child.out.find("\n" + name + " ", child.out.find("NEXT STEP"));
            ASSERT_NE(row, std::string::npos) << child.out;
            const std::string line =
                child.out.substr(row + 1, child.out.find('\n', row + 1) - row - 1);
            // The row has the device id and the version 05 learned at the connection, a dash in
            // the next column, the outcome "stopped" and then the upload with its options as the
            // next step.
            EXPECT_TRUE(std::regex_match(
                line, std::regex(name + " +0A55 +05 +- +stopped +lumo-cli upload " + name + " " +
                                 file + " --record-by-record")))
                << line;
        }
    }
}

// Too few file descriptors for a lumo-cli a port: the ports whose lumo-cli
// could not start say so and why, nothing was sent there, and the rest run.
TEST_F(Workshop, APortWhoseLumoCliCouldNotStartSaysWhy) {
    // None of the sixteen ports exists, so a port whose program did start ends with status 3. That
    // makes it easy to tell from one whose program could not be started.
    std::string ports;
    for (int i = 1; i <= 16; ++i) {
        ports += (i == 1 ? "" : ",") + std::string("/dev/lumo-no-such-port-") + std::to_string(i);
    }
    const std::string last = "/dev/lumo-no-such-port-16";
    const std::string why =
        "lumo-cli could not be started: Too many open files (allow more with ulimit -n, or name "
        "fewer ports at once): nothing was sent to this controller; run lumo-cli upload on it "
        "again";
    for (const bool json : {false, true}) {
        // The shell lowers the limit and then replaces itself with the tool: "$0" is the program
        // and "$@" its arguments. The limit of 20 thus holds for the tool, less three for the
        // standard streams, and the status that comes back is the tool's own.
        std::vector<std::string> args = {
            "-c", "ulimit -n 20; exec \"$0\" \"$@\"", LUMO_CLI_PATH, "upload", ports, kSampleV5};
        if (json) {
            args.emplace_back("--json");
        }
        const RunResult r = runProgram("/bin/sh", args, own());
        EXPECT_EQ(r.status, 5) << r.err;
        if (json) {
            const Json told = Json::parse(r.out, nullptr, false)["uploads"];
            ASSERT_EQ(told.size(), 16u) << r.out;
            // A program that did not start has no exit status, so the field is null and not a
            // number that could be mistaken for one. The first port's 3 shows that the limit
            // struck part of the way through the list.
            EXPECT_TRUE(told[15]["exit_status"].is_null()) << told[15];
            EXPECT_EQ(told[15]["messages"], Json::array({why}));
            EXPECT_EQ(told[0]["exit_status"], 3) << "the first port's lumo-cli started";
            continue;
        }
        EXPECT_NE(r.err.find("lumo-cli: " + last + ": " + why + "\n"), std::string::npos) << r.err;
        // The dashes are the columns that would have come from the controller. The reason fills
        // the column for the next step, since it also says what to do.
        EXPECT_NE(r.out.find("\n" + last + "  -       -       -      not started    " + why),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("no controller"), std::string::npos) << "the first ports' ran";
    }
    // Checking several ports starts one program a port in the same way, so it must report the same
    // failure in its own table.
    const RunResult check = runProgram(
        "/bin/sh",
        {"-c", "ulimit -n 20; exec \"$0\" \"$@\"", LUMO_CLI_PATH, "verify", ports, kSampleV5},
        own());
    EXPECT_EQ(check.status, 5) << check.err;
    EXPECT_TRUE(std::regex_search(
        check.out, std::regex(last + " +- +- +not started +lumo-cli could not be started: ")))
        << check.out;
}

// Waits until the controller has answered the probe's queries.
void waitForProbe(sim::SimulatedController& controller) {
    // A probe counts as answered after two frames. The wait is at most 500 times 10 ms, about 5
    // seconds, and returns without an error when that has passed, so the checks after it have to
    // notice a probe that did not happen.
    for (int i = 0; i < 500 && controller.withModel([](auto& m) { return m.framesReceived(); }) < 2;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ctrl-C while "all" is probed: nothing erased, though a controller was
// found before the signal, and no port after the one asked then is probed.
TEST_F(Workshop, CtrlCWhileAllIsProbedStopsEverythingBeforeAnyErase) {
    // The three ports are probed in the order given: one that answers, one that is silent and
    // holds up the probe, and one that comes after it. The signal is meant to arrive while the
    // silent one is being asked.
    start();
    sim::ControllerOptions silent;
    silent.faults.silent = true;
    sim::SimulatedController quiet(silent);
    ASSERT_TRUE(quiet.ok()) << quiet.error();
    sim::SimulatedController later({});
    ASSERT_TRUE(later.ok()) << later.error();
    ChildProcess child(LUMO_CLI_PATH,
                       {"--port=" + sim->slaveName(), "--port=" + quiet.slaveName(),
                        "--port=" + later.slaveName(), "upload", "all", kSampleV5},
                       own());
    waitForProbe(*sim);
    // The number of frames the first controller got from the probe alone. If it is the same at the
    // end, nothing more was sent there, although the controller had been found before the signal.
    const unsigned probed = sim->withModel([](auto& m) { return m.framesReceived(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the quiet one is asked now
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), 130) << child.err;
    EXPECT_NE(child.err.find("stopped before any controller was touched: nothing was changed"),
              std::string::npos)
        << child.err;
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), probed)
        << "nothing sent after the probe";
    // The third port was still to come when the signal arrived. A probe that went on through the
    // list would have left frames here.
    EXPECT_EQ(later.withModel([](auto& m) { return m.framesReceived(); }), 0u);
    EXPECT_EQ(packets(), 0u);
}

// While it lives, the programs whose parent ends become this process's
// children, so that it learns how each ended.
class OrphansAdopted {
public:
    // Processes whose parent ends normally go to the system's init process, and their status is
    // lost to the test. As a subreaper this process gets them instead, provided the setting is
    // made before the parent ends.
    OrphansAdopted() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    // The setting belongs to the process and not to this object, so it is taken back here; orphans
    // of later tests would otherwise pile up as children that nothing waits for.
    ~OrphansAdopted() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // The destructor of a copy would switch the adoption off while the first object is still in
    // use.
    OrphansAdopted(const OrphansAdopted&) = delete;
    OrphansAdopted& operator=(const OrphansAdopted&) = delete;

    // How the adopted `pid` ended: the signal that ended it, 0 where it exited.
    static int endingSignal(pid_t pid) {
        int status = 0;
        // Tried again when a signal interrupts the wait. After another failure, such as a pid that
        // is not a child of this process, `status` keeps its 0 and the result is the same as for a
        // normal exit.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

// A second Ctrl-C ends the one that runs the uploads at once: it says each
// port's state and repair itself, as its own last words, and passes the
// signal on, so that no port's lumo-cli goes on after it.
TEST_F(Workshop, ASecondCtrlCOnSeveralPortsLeavesEachPortsStateAndRepairSaid) {
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    start();
    sim::SimulatedController second({});
    ASSERT_TRUE(second.ok()) << second.error();
    // Made before the upload starts, so the adoption is in force when the parent ends. It is
    // declared ahead of the upload and so is also destroyed after it.
    const OrphansAdopted adopted;
    auto upload = uploadOnBoth(sim->slaveName(), second.slaveName(), file, own());
    ASSERT_TRUE(upload) << "the uploads ended before their progress showed";
    ChildProcess& parent = *upload;
    // The ids are collected while the parent runs. Once it has ended, its list of children is
    // gone, and there would be no way to ask how they ended.
    const std::vector<pid_t> children = childrenOf(parent.pid());
    ASSERT_EQ(children.size(), 2u);
    for (sim::SimulatedController* controller : {sim.get(), &second}) {
        // With both controllers silent, the uploads are held in the middle of a packet and cannot
        // finish between the two signals.
        controller->withModel([](auto& m) { m.faults().silent = true; });  // packets in flight
    }
    parent.signal(SIGINT);
    // Gives the parent time to take the first signal; sent back to back, the two could be merged
    // into one and the upload would stop in the ordinary way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    parent.signal(SIGINT);
    // After the first Ctrl-C a program would stop in order and return 130. Here it is ended by the
    // signal itself, so there is no exit status.
    EXPECT_EQ(parent.wait(), -1) << "ended by the signal: " << parent.err;
    for (sim::SimulatedController* controller : {sim.get(), &second}) {
        const std::string name = controller->slaveName();
        EXPECT_NE(parent.err.find("lumo-cli: " + name +
                                  ": upload ended at once by a second signal: the controller may "
                                  "be erased and its firmware incomplete\nlumo-cli: " +
                                  name + ": to repair it: lumo-cli upload " + name + " " + file +
                                  " --record-by-record\n"),
                  std::string::npos)
            << parent.err;
    }
    for (const pid_t child : children) {
        // Waits for each adopted program, so the test does not end with one still running. Ending
        // by SIGINT shows that the signal was passed on and that the program did not simply finish
        // its upload.
        EXPECT_EQ(OrphansAdopted::endingSignal(child), SIGINT) << "ended at once, as its parent";
    }
}

}  // namespace
}  // namespace lumo::test
