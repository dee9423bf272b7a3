// lumo-cli against the simulated controller on a pseudo-terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fakes/captured_diagnostics.h"
#include "os/posix/posix_serial_line.h"
#include "sim/pty_server.h"
#include "support/cli_fixture.h"
#include "support/hex_reference.h"
#include "support/program_text.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

using LumoCli = CliTest;

// Two runs reach the same simulated controller by two spellings of its port. The first output is
// checked in full and the second against it, so a difference between the name and the device path
// shows up by itself.
TEST_F(LumoCli, InfoShowsTheIdentityAsTheWindowDoes) {
    sim::ControllerOptions options;
    // The two bytes are printed as hex in this order with nothing between them. 0x0C has a leading
    // zero, so a printer that drops it would give ABC instead of AB0C.
    options.bootloader = {0xAB, 0x0C};
    start(options);
    const RunResult by_name = cli({"info", "PORT"});
    EXPECT_EQ(by_name.status, 0);
    EXPECT_EQ(by_name.out, "Bootloader: AB0C, Device ID: 0A55 Soft: 05\n");
    EXPECT_EQ(cli({"info", sim->slavePath()}).out, by_name.out) << "a device path works too";
}

// --verbose shows the exchange on the error stream, a frame a line with its
// time; without it the error stream stays empty.
TEST_F(LumoCli, VerboseShowsEachFrameSentAndReceivedWithItsTime) {
    start();
    const RunResult quiet = cli({"info", "PORT"});
    EXPECT_EQ(quiet.err, "");
    // The option is tried before the command's name and after the port, since it is accepted in
    // both places.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--verbose", "info", "PORT"}, {"get", "PORT", "--verbose"}}) {
        const RunResult loud = cli(args);
        EXPECT_EQ(loud.status, 0) << loud.err;
        EXPECT_EQ(loud.out.empty(), false);
        std::istringstream lines(loud.err);
        std::vector<std::string> frames;
        for (std::string line; std::getline(lines, line);) {
            // A line must be blanks, seconds with three decimals, the direction, then one or more
            // two-digit upper-case bytes. regex_match needs the whole line to fit, so stray text
            // before or after the bytes fails too.
            EXPECT_TRUE(
                std::regex_match(line, std::regex(R"( +\d+\.\d{3} (tx|rx)( [0-9A-F]{2})+)")))
                << line;
            // The time differs from run to run, so it is cut off and only the part from the
            // direction on is kept for the exact comparisons below.
            frames.push_back(line.substr(
                line.find(" tx ") != std::string::npos ? line.find(" tx ") : line.find(" rx ")));
        }
        // ASSERT, not EXPECT, because the next lines index frames 0 and 1.
        ASSERT_GE(frames.size(), 2u) << loud.err;
        EXPECT_EQ(frames[0], " tx 55 00 00 00 00 00 00 00 00 00") << "ReadInfo first";
        // Twelve characters are the direction and three bytes: 3 + 3 * 3. The rest of the reply is
        // left open here, as this test is about the form of the trace.
        EXPECT_EQ(frames[1].substr(0, 12), " rx 55 00 00") << "its reply";
    }
}

// Both ways of not reaching a controller end in status 3: a name that no device has, and a device
// that another user holds open.
TEST_F(LumoCli, MissingOrBusyPortsFindNoController) {
    start();
    const RunResult missing = runProgram(LUMO_CLI_PATH, {"info", "lumo-no-such-port"});
    EXPECT_EQ(missing.status, 3);
    // One newline means one line of explanation, with no usage text or trace after it.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    EXPECT_TRUE(missing.out.empty());

    // The holder stays in scope until the test ends, so the line is still open in this process
    // while the tool tries to open it.
    PosixSerialLine holder;
    ASSERT_TRUE(holder.open(sim->slavePath()));
    EXPECT_EQ(cli({"get", "PORT"}).status, 3);
}

// Nothing is set in the options, so these are the simulated controller's default settings. Other
// tests rely on the same values, such as the 25 mph and the reserved bytes 11 22 .. 33.
TEST_F(LumoCli, GetPrintsTheSettingsAsTextOrJson) {
    start();
    const RunResult text = cli({"get", "PORT"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out,
              "Software version: 05\n"
              "Key Fob #1: Disable One Touch (OEM limits)\n"
              "Key Fob #2: One Touch - Reverse\n"
              "Remote Roof Open (Unlock): Disable\n"
              "Remote Roof Close (Lock): 3 Clicks\n"
              "Speed limit: 25 mph (40 km/h)\n"
              "Reserved: 11 22 00 00 00 00 33\n");
    // The JSON gives the raw bytes in decimal beside their meaning, where the text gives the
    // reserved ones in hex: remote 33 is 0x21, and 17, 34 and 51 are 0x11, 0x22 and 0x33. The
    // option stands after the port here and before it in the next test.
    EXPECT_EQ(cli({"get", "PORT", "--json"}).out,
              "{\"version\":5,\"fob1\":{\"value\":2,\"mode\":\"Disable One Touch (OEM limits)\"},"
              "\"fob2\":{\"value\":3,\"mode\":\"One Touch - Reverse\"},\"remote\":{\"value\":33,"
              "\"open\":[\"Disable\"],\"close\":[\"3 Clicks\"]},\"speed_limit\":{\"mph\":25,"
              "\"kmh\":40},\"reserved\":[17,34,0,0,0,0,51]}\n");
}

TEST_F(LumoCli, GetShowsValuesThePanelHasNoButtonFor) {
    sim::ControllerOptions options;
    // These bytes are version, fob 1, fob 2, remote, speed and seven reserved. Set would refuse
    // fob1=0, fob2=5 and a speed of 40 mph, but a controller can hold them, so get has to show
    // them instead of failing.
    options.settings = {7, 0, 5, 0x03, 40, 0, 0, 0, 0, 0, 0, 0};
    start(options);
    const RunResult json = cli({"get", "--json", "PORT"});
    EXPECT_EQ(json.status, 0);
    // A value without a name keeps its number and gets a null mode, so a reader can still see what
    // is stored.
    EXPECT_NE(json.out.find("\"fob1\":{\"value\":0,\"mode\":null}"), std::string::npos) << json.out;
    // The remote byte is a set of bits, not a choice. 0x03 has two bits on, both of them for
    // opening, so open lists two entries and close has none.
    EXPECT_NE(json.out.find("\"open\":[\"Disable\",\"2 Clicks\"],\"close\":[]"), std::string::npos);
    EXPECT_NE(json.out.find("\"speed_limit\":{\"mph\":40,\"kmh\":64}"), std::string::npos);
}

// The controller answers, but not when its settings are read. Set must then stop as get does: it
// changes single fields of a block, so without the block it has nothing to write the other bytes
// from.
TEST_F(LumoCli, ControllerWithoutSettingsIsNotEdited) {
    sim::ControllerOptions options;
    options.faults.no_eeprom_reply = true;
    start(options);
    EXPECT_EQ(cli({"get", "PORT"}).status, 3);
    EXPECT_EQ(cli({"set", "PORT", "fob1=1"}).status, 3);
    EXPECT_EQ(packets(), 0u);
}

// One set command changes five fields in a single write. The expected block shows what moved and
// what must not: the version in front and the seven reserved bytes at the end are as they were.
TEST_F(LumoCli, SetWritesWithTheWindowsRulesAndShowsTheReadBack) {
    start();
    const RunResult set =
        cli({"set", "PORT", "fob1=4", "fob2=1", "open=3", "close=disable", "speed=4kmh"});
    EXPECT_EQ(set.status, 0) << set.err;
    // Opening with 3 clicks and closing disabled set one bit each, together 0x0C. 4 km/h is 2.49
    // mph and is stored as 2.
    EXPECT_EQ(settings(), (Block{5, 4, 1, 0x0C, 2, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
    // The text comes from the stored value, not from what was typed: 2 mph is 3.2 km/h, so it
    // shows 3 km/h although 4 was asked for.
    EXPECT_NE(set.out.find("Speed limit: 2 mph (3 km/h)\n"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("Key Fob #1: Valet Mode - disable roof operation\n"), std::string::npos);
    EXPECT_EQ(packets(), 1u) << "one write for all the changes";

    EXPECT_EQ(cli({"set", "PORT", "speed=48kmh"}).status, 0);
    // Index 4 of the block is the speed in mph. 48 km/h is 29.8 mph and rounds up to 30, the
    // highest value set takes.
    EXPECT_EQ(settings()[4], 30);
}

TEST_F(LumoCli, SetSaysWhereASpeedInKmhIsStoredRounded) {
    start();
    const struct {
        const char* edit;
        int mph;
        const char* note;
    } cases[] = {
        {"speed=41kmh", 25,
         "Note: 41 km/h is stored as 25 mph, shown as 40 km/h: the controller keeps the speed "
         "limit in whole mph\n"},
        {"speed=1kmh", 1, "Note: 1 km/h is stored as 1 mph, shown as 2 km/h: "},
        {"speed=40kmh", 25, nullptr},
        {"speed=0kmh", 0, nullptr},
        {"speed=25", 25, nullptr},
    };
    // The cases run on one controller without a restart. From the second on, the stored speed
    // differs from the one before it (1, 25, 0, 25), so a write that did not happen would be seen.
    for (const auto& c : cases) {
        const RunResult set = cli({"set", "PORT", c.edit});
        EXPECT_EQ(set.status, 0) << c.edit << ": " << set.err;
        EXPECT_EQ(settings()[4], c.mph) << c.edit;
        // Both sides are truth values, so this fails for a note that is absent and also for one
        // that should not be there. The text itself is compared only where one is expected.
        EXPECT_EQ(set.out.find("Note:") != std::string::npos, c.note != nullptr) << set.out;
        if (c.note != nullptr) {
            EXPECT_NE(set.out.find(c.note), std::string::npos) << c.edit << ": " << set.out;
        }
    }
}

// One convention in the JSON: what is not known is null, never "", and
// set takes the names get gives.
TEST_F(LumoCli, TheJsonGivesNullForWhatIsNotKnownAndSetTakesTheNamesGetGives) {
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    // One upload that ends well and one whose controller falls silent after two packets, to see
    // the same JSON field in both of its forms.
    const struct {
        const char* what;
        std::optional<unsigned> silent_after;
        bool failed;
    } uploads[] = {{"finished", std::nullopt, false}, {"silent on the way", 2u, true}};
    for (const auto& u : uploads) {
        sim::ControllerOptions options;
        options.faults.silent_after_packets = u.silent_after;
        start(options);
        // With these arguments the parser does not throw on bad input but returns a discarded
        // value, which is no object. The ASSERT below then ends the test with the name of the
        // case.
        const nlohmann::json told =
            nlohmann::json::parse(cli({"upload", "PORT", file, "--json"}).out, nullptr, false);
        ASSERT_TRUE(told.is_object()) << u.what;
        EXPECT_EQ(told["failure"].is_string(), u.failed) << u.what << ": " << told["failure"];
        EXPECT_EQ(told["failure"].is_null(), !u.failed) << u.what << ": " << told["failure"];
    }

    start();
    // speed_limit is the key get uses in its JSON, while the other tests write speed. Both names
    // lead to the same setting.
    const RunResult set = cli({"set", "PORT", "speed_limit=20", "--json"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(settings()[4], 20);
    const nlohmann::json after = nlohmann::json::parse(set.out, nullptr, false);
    const nlohmann::json got = nlohmann::json::parse(cli({"get", "PORT", "--json"}).out);
    EXPECT_EQ(after, got) << "set shows what get shows";
    EXPECT_EQ(got["speed_limit"]["mph"], 20);
    // Because the two names are one setting, giving both is a duplicate and is refused as a usage
    // error, even though the words differ.
    const RunResult twice = cli({"set", "PORT", "speed=21", "speed_limit=22"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("speed is given twice"), std::string::npos) << twice.err;
}

// Reads a whole file into a string. A file that cannot be opened gives an empty string and no
// error, so a caller should look for something that must be there before it checks that something
// is absent.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result of set follows from the settings read back after the write, not from the
// acknowledgement. A lost or garbled acknowledgement is still a success if the block is right, and
// an acknowledged write is a failure if it is not.
TEST_F(LumoCli, SetIsJudgedByWhatTheControllerReadsBack) {
    using Kind = sim::LineLoss::Kind;
    struct Case {
        const char* what;
        std::function<void(sim::ControllerOptions&)> fault;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"a worn cell keeps another speed", [](auto& o) { o.faults.stores_other_speed = true; }, 4,
         "lumo-cli: the controller holds other settings than were written: speed: 25 mph "
         "written, 26 mph held\n"},
        {"noise before the acknowledgement",
         [](auto& o) {
             // An entry names the kind of trouble, the command byte of the frame it strikes and
             // which frame of that command it is, counted from 1. Here it is the first 0x05 frame.
             o.faults.line_losses = {{Kind::NoiseBeforeReply, 0x05, 1}};
         },
         0, ""},
        {"the acknowledgement lost",
         [](auto& o) {
             o.faults.line_losses = {{Kind::ReplyLost, 0x05, 1}};
         },
         0, ""},
    };
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        c.fault(options);
        start(options);
        // The simulated controller holds 25 mph from the start, so this asks for the value already
        // there. The first case still reports a write, which shows that set does not skip an edit
        // that changes nothing.
        const RunResult r = cli({"set", "PORT", "speed=25"});
        EXPECT_EQ(r.status, c.status) << c.what;
        // The whole error stream is compared, so the two cases that recover must do so without a
        // word.
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// Two situations: a loss that writing again makes good, and a write lost both times, which must
// end as incomplete and be reported alike in the JSON, the text and the history. The last part
// runs the printed repair command to see that it works.
TEST_F(LumoCli, AnUploadOverALineThatLosesFramesWritesAgainWhatWasLost) {
    using Kind = sim::LineLoss::Kind;
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    for (const bool record_by_record : {false, true}) {
        // A packet and the checksum query after it never reach the controller.
        sim::ControllerOptions options;
        // The fifth 0x02 frame is lost and, by the last number, one more frame after it. With its
        // checksum query gone as well, the tool gets no answer about that block and has to find
        // the gap by itself.
        options.faults.line_losses = {{Kind::FrameLost, 0x02, 5, 1}};
        start(options);
        std::vector<std::string> args = {"upload", "PORT", file};
        if (record_by_record) {
            args.emplace_back("--record-by-record");
        }
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Written again: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Upload finished"), std::string::npos) << r.out;
        const sim::MemoryImage expected = expectedImage(file);
        const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
        // The report of a rewrite is not enough: the memory must equal what the file describes.
        // The mode is printed on failure, as the loop runs the same checks for both.
        EXPECT_EQ(actual.flash, expected.flash) << record_by_record;
        EXPECT_NE(readText(historyFile()).find("\"outcome\": \"finished\""), std::string::npos);
        // This alone would also pass with no history file. The line above makes sure there is one,
        // with a finished upload in it.
        EXPECT_EQ(readText(historyFile()).find("\"written_again\": 0"), std::string::npos);
        // The history is removed so that the second pass reads only the entry its own upload made.
        std::filesystem::remove(historyFile());
    }
    // Lost again when written again: firmware incomplete, and the history says
    // so. The file's one EEPROM packet aside, a clean upload counts its
    // WriteFlash frames: the next one is the first written again.
    start();
    ASSERT_EQ(cli({"upload", "PORT", file}).status, 0);
    // If the clean upload took 20 packets, 19 of them are WriteFlash frames and the 20th such
    // frame is the first rewrite. The sum holds only while the file has exactly one EEPROM packet.
    const unsigned rewrite = packets() - 1 + 1;
    sim::ControllerOptions options;
    // The first loss takes the first write and the second takes its repetition. A lost frame still
    // counts on the line, otherwise the second number would be one too high.
    options.faults.line_losses = {{Kind::FrameLost, 0x02, 1}, {Kind::FrameLost, 0x02, rewrite}};
    start(options);
    const RunResult r = cli({"upload", "PORT", file, "--json"});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("\"unconfirmed\":{\"count\":1"), std::string::npos) << r.out;
    EXPECT_NE(readText(historyFile()).find("\"outcome\": \"incomplete\""), std::string::npos);
    // The lines say what the JSON says: the last block's checksum matched,
    // the write lost twice is what failed.
    EXPECT_NE(r.out.find("\"checksum\":\"matching\""), std::string::npos) << r.out;
    // A new controller with the same losses, since the first has used them up. The same failure is
    // now read from the text output.
    start(options);
    const RunResult told = cli({"upload", "PORT", file});
    EXPECT_EQ(told.status, 5);
    EXPECT_NE(told.out.find("\nChecksum: matching\n"), std::string::npos) << told.out;
    EXPECT_NE(told.err.find("firmware incomplete"), std::string::npos) << told.err;
    // Lost by the line, unacknowledged both times: not the controller's doing.
    EXPECT_EQ(told.err.find("cannot mend"), std::string::npos) << told.err;
    // Its program known incomplete, the controller is not restarted but left
    // in its bootloader, and the advice given, followed as printed, mends it.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
    EXPECT_NE(told.out.find("Not restarted: the controller stays in its bootloader\n"),
              std::string::npos)
        << told.out;
    const std::string advice = "lumo-cli: to repair it, run the same upload again: lumo-cli ";
    const std::size_t at = told.err.find(advice);
    ASSERT_NE(at, std::string::npos) << told.err;
    // Takes the words between the advice and the end of its line. The program's name is already
    // part of the advice, so the first word is the command. They are split at blanks, so this
    // works only if the path of the test data has none.
    std::istringstream command(
        told.err.substr(at + advice.size(), told.err.find('\n', at) - at - advice.size()));
    std::vector<std::string> words{std::istream_iterator<std::string>(command), {}};
    // No start before this: the repair has to work on the controller as the failed upload left it,
    // in its bootloader. The two counted losses are behind it by now, so this run meets a clean
    // line.
    const RunResult repaired = cli(words);
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_EQ(actual.flash, expectedImage(file).flash);
    EXPECT_EQ(actual.eeprom, expectedImage(file).eeprom);
}

// Wrong values, unknown names, a name without a value, a duplicate and no edit at all are usage
// errors with status 2. 49 km/h would round to 30 mph, which is allowed, and is refused all the
// same, since 30 mph is shown as 48 km/h.
TEST_F(LumoCli, BadSettingsAreRefusedBeforeAnythingIsWritten) {
    start();
    const std::vector<std::vector<std::string>> cases = {
        {"set", "PORT", "speed=31"},         {"set", "PORT", "speed=49kmh"},
        {"set", "PORT", "speed=-1"},         {"set", "PORT", "speed=fast"},
        {"set", "PORT", "fob1=0"},           {"set", "PORT", "fob2=5"},
        {"set", "PORT", "open=4"},           {"set", "PORT", "close=1"},
        {"set", "PORT", "colour=red"},       {"set", "PORT", "fob1"},
        {"set", "PORT", "fob1=1", "fob1=2"}, {"set", "PORT"},
    };
    for (const auto& args : cases) {
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Checked once after the loop, which is enough: the cases share one controller, so a write by
    // one of them would still show in the packet count.
    EXPECT_EQ(settings(), kInitial);
    EXPECT_EQ(packets(), 0u);
}

// Status 4 is for a controller that was reached but does not hold what was asked, apart from 3 for
// no controller and 2 for a bad command. The block must be untouched afterwards.
TEST_F(LumoCli, RefusedWriteHasItsOwnStatus) {
    sim::ControllerOptions options;
    options.faults.refuse_eeprom_writes = true;
    start(options);
    const RunResult r = cli({"set", "PORT", "fob1=1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "lumo-cli: the controller did not take the new settings: try again\n");
    EXPECT_EQ(settings(), kInitial);
}

// The plain successful upload, checked both by what it prints and by the memory it leaves. The
// error stream must stay empty, so a warning would fail the test too.
TEST_F(LumoCli, UploadWritesExactlyTheFileAndReconnects) {
    start();
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    const RunResult r = cli({"upload", "PORT", file});
    // The vectors at 0x0000 are the bootloader's own: not sent, and no warning.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Update file Software version: 05\n"), std::string::npos);
    // Packed or not, the progress counts the file's 16 records.
    EXPECT_NE(r.out.find("Progress: 100% (16/16 records)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Checksum: matching\nReconnected: Bootloader: 0102, Device ID: 0A55 "
                         "Soft: 05\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Upload finished, device was restarted and reconnected\n"),
              std::string::npos);
    EXPECT_EQ(r.err, "");
    const sim::MemoryImage expected = expectedImage(file);
    const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
    EXPECT_EQ(actual.flash, expected.flash);
    // The EEPROM can equal the file's as well because the controller starts with the very settings
    // the file holds. With other settings the customer's would be written back over them, as the
    // next test has it.
    EXPECT_EQ(actual.eeprom, expected.eeprom);
}

TEST_F(LumoCli, AnUploadTellsEachPhaseThatSendsNoPacketOfTheFile) {
    sim::ControllerOptions options;
    // Settings of the customer's own, so that there is something to write back and that phase is
    // announced.
    options.settings = kCustomer;
    start(options);
    const RunResult r = cli({"upload", "PORT", std::string(LUMO_TEST_DATA) + "/sample_v5.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t at = 0;
    for (const char* phase :
         {"Update file Software version: 05\n", "Erasing the controller...\n",
          "Progress: 100% (16/16 records)\n", "Confirming every write...\n",
          "Checking the final checksum...\n", "Restarting the controller...\n",
          "Connecting to the controller again...\n", "Writing the customer's settings back...\n",
          "Checksum: matching\n"}) {
        // The search starts where the phase before was found, which turns a list of texts into a
        // check of their order. The ASSERT below is needed because a search from npos would make
        // the later phases fail for no reason of their own.
        at = r.out.find(phase, at);
        ASSERT_NE(at, std::string::npos) << phase << " in order: " << r.out;
    }
}

// Packing may change only the number of packets. The same file is sent with several packet limits
// and with packing turned off, and the flash must come out the same each time.
TEST_F(LumoCli, PackedUploadsWriteTheSameInFewerPackets) {
    // 48 contiguous 16-byte records at 0x1000 and the settings block.
    const std::string text =
        programText(48) + ":0200000400F00A\n:0C0010000502032119112200000000333A\n:00000001FF\n";
    TempFolder folder;
    const std::string file = folder.write("packed.hex", text).string();
    // Builds the expected note for a limit too small to pack with. It is due only if the
    // controller is the reason, not if the user asked for record by record.
    const auto record_by_record_note = [](int largest_packet) {
        return "lumo-cli: the controller tells no packet size (largest packet " +
               std::to_string(largest_packet) + " bytes): the upload goes record by record\n";
    };
    struct Case {
        std::uint16_t max_packet;  // told in ReadInfo, header counted
        bool record_by_record;
        unsigned packets;
        std::string err;
    };
    // One write block a packet at most, whatever the controller says it takes.
    const Case cases[] = {
        {256, false, 12 + 1, ""}, {74, false, 12 + 1, ""},
        {42, false, 24 + 1, ""},  {0, false, 48 + 1, record_by_record_note(0)},
        {256, true, 48 + 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_packet);
        sim::ControllerOptions options;
        options.max_packet = c.max_packet;
        start(options);
        std::vector<std::string> args = {"upload", "PORT", file};
        if (c.record_by_record) {
            args.emplace_back("--record-by-record");
        }
        const RunResult r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(packets(), c.packets);
        const sim::MemoryImage actual = sim->withModel([](auto& m) { return sim::imageOf(m); });
        EXPECT_EQ(actual.flash, expectedImage(file).flash);
        EXPECT_EQ(r.err, c.err) << "said once, on the error stream";
    }

    sim::ControllerOptions told_nothing;
    told_nothing.max_packet = 0;
    start(told_nothing);
    const RunResult json = cli({"upload", "PORT", file, "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, record_by_record_note(0));
    // The note goes to the error stream, so a program that reads the JSON gets one line and
    // nothing else on the standard output.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << "only the result";
    EXPECT_EQ(json.out.find("record by record"), std::string::npos) << json.out;
}

// Four ways to fail, all with status 5, whose messages must differ in what state the controller is
// in and whether sending the file again helps. The texts are compared in full because a user acts
// on them.
TEST_F(LumoCli, UploadFailuresAreStatedTruthfully) {
    struct Case {
        const char* what;
        std::function<void(sim::ControllerOptions&)> fault;
        const char* err;
    };
    const Case cases[] = {
        // Every block written again, none confirmed, each sum wrong the same
        // way every time: the controller's doing, which no second run mends.
        {"wrong block checksums", [](auto& o) { o.faults.wrong_checksum = true; },
         "lumo-cli: upload failed: Error: firmware incomplete: 6 writes not confirmed even when "
         "written again, the first at 0x001000; the controller held 6 writes otherwise in the "
         "same way each time it was sent, the first at 0x001000: the controller loses them "
         "itself, not the line, and writing again cannot mend it; the controller was left in its "
         "bootloader with its firmware incomplete; sending the same file again cannot mend it\n"},
        {"refused settings block", [](auto& o) { o.faults.refuse_eeprom_writes = true; },
         "lumo-cli: upload failed: Error: the controller refused 1 packet, the first at "
         "0xF00010; the controller was restarted but its firmware may be damaged; sending the "
         "same file again cannot mend it\n"},
        // The last block's checksum unanswered, and ReadInfo too.
        {"silent after the last packet", [](auto& o) { o.faults.silent_after_packets = 7; },
         "lumo-cli: upload stopped at record 16 of 16: Upload stopped: the controller stopped "
         "answering; the controller was not restarted and its firmware is incomplete: run the "
         "same upload again to repair it\nlumo-cli: to repair it, run the same upload again: "
         "lumo-cli "
         "upload PORT DATA/sample_v5.hex --record-by-record --file-settings\n"},
        {"silent after 4 packets", [](auto& o) { o.faults.silent_after_packets = 4; },
         "lumo-cli: upload stopped at record 8 of 16: Upload stopped: the controller stopped "
         "answering; the controller was not restarted and its firmware is incomplete: run the "
         "same upload again to repair it\nlumo-cli: to repair it, run the same upload again: "
         "lumo-cli "
         "upload PORT DATA/sample_v5.hex --record-by-record --file-settings\n"},
    };
    for (const auto& c : cases) {
        sim::ControllerOptions options;
        c.fault(options);
        start(options);
        // The two options are given so that the printed repair command can be seen to repeat them.
        // A command without them would run a different upload from the one that failed.
        const RunResult r = cli({"upload", "PORT", std::string(LUMO_TEST_DATA) + "/sample_v5.hex",
                                 "--record-by-record", "--file-settings"});
        EXPECT_EQ(r.status, 5) << c.what;
        EXPECT_EQ(r.out.find("Upload finished"), std::string::npos) << c.what;
        std::string err = r.err;  // the port and the data folder as the cases name them
        for (const auto& [real, named] :
             {std::pair{sim->slaveName(), std::string("PORT")},
              std::pair{std::string(LUMO_TEST_DATA), std::string("DATA")}}) {
            // Replaces until the real name no longer occurs, as the message can hold it more than
            // once. The loop ends because neither PORT nor DATA contains the text it stands in
            // for.
            for (std::size_t at; (at = err.find(real)) != std::string::npos;) {
                err.replace(at, real.size(), named);
            }
        }
        EXPECT_EQ(err, c.err) << c.what;
    }
}

TEST_F(LumoCli, AStopIsToldInTheRecordsTheProgressCounts) {
    // Packed, the 16 records of the file go out in 13 packets; both count
    // the file's records.
    sim::ControllerOptions options;
    options.faults.silent_after_packets = 2;
    start(options);
    const RunResult r = cli({"upload", "PORT", std::string(LUMO_TEST_DATA) + "/sample_v5.hex"});
    EXPECT_EQ(r.status, 5);
    // 5 / 16 is 31.25 %, shown without its fraction. The next check rules out 43 %, which would be
    // 7 of 16, so the last progress told agrees with a stop at record 6.
    EXPECT_NE(r.out.find("Progress: 31% (5/16 records)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Progress: 43%"), std::string::npos) << "the last progress told";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // error stream begins with the text. What follows may vary.
    EXPECT_EQ(r.err.rfind("lumo-cli: upload stopped at record 6 of 16: ", 0), 0u) << r.err;
}

// Each file has one flaw that can be seen without the controller, so it must be refused while the
// old program is still whole. The last check looks at the flash itself and not only at the
// packets, because an erase sends no data.
TEST_F(LumoCli, DamagedFilesAndDataBeyondTheEraseAreRefusedBeforeTheErase) {
    start();
    TempFolder folder;
    // In the first file the bytes add up to 0x1E, so the checksum should be E2 and E3 is off by
    // one. The second has the right sum but a blank after a record. The last repeats a record
    // after an end record: the repeat is refused although its byte is the same, and reading goes
    // on past the first end.
    const std::pair<const char*, const char*> cases[] = {
        {":0410000001020304E3\n:0100100009E6\n:00000001FF\n",
         "Bad checksum on line 1: the update file is damaged, nothing was erased"},
        {":0410000001020304E2\n:0100100009E6 \n:00000001FF\n",
         "Not started: line 2 holds blanks after its record (a space, a tab or a carriage "
         "return): remove them; nothing was erased"},
        {":0290000001026B\n:0100100009E6\n:00000001FF\n",
         "Not started: program data at 0x9000-0x9001 lies beyond the erased memory "
         "(0x1000-0x7FFF), nothing was erased"},
        {":0110000001EE\n:00000001FF\n:0110000001EE\n:0100100009E6\n:00000001FF\n",
         "Not started: line 3 gives data at 0x1000 that line 1 gave already (two files "
         "joined?); nothing was erased"},
    };
    for (const auto& [content, message] : cases) {
        const std::string path = folder.write("f.hex", content).string();
        const RunResult r = cli({"upload", "PORT", path});
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, "lumo-cli: " + path + ": " + message + "\n");
    }
    // Two files of a real toolchain joined: the dry run refuses them too.
    std::string joined;
    // The samples are joined byte for byte with their end records left in, as a plain
    // concatenation would do it.
    for (const char* sample : {"/sample_v5.hex", "/sample_v6_table.hex"}) {
        std::ifstream in(std::string(LUMO_TEST_DATA) + sample);
        joined += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A dry run takes no port, yet it must come to the same verdict and end with the same status
    // as the real upload.
    const RunResult dry = cli({"upload", "--dry-run", folder.write("joined.hex", joined).string()});
    EXPECT_EQ(dry.status, 2);
    EXPECT_NE(dry.out.find("Not started: line 22 gives data at 0x1000 that line 5 gave already, "
                           "and 6 more lines give bytes again (two files joined?); nothing was "
                           "erased\nDry run: the upload would not start"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(packets(), 0u);
    // A model built with default options is what the controller held at the start, so equality
    // means that its flash was never touched.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.flash(); }), sim::ControllerModel({}).flash())
        << "nothing erased";
}

TEST_F(LumoCli, RejectedUpdateFileSendsNothing) {
    start();
    TempFolder folder;
    const RunResult r =
        cli({"upload", "PORT", folder.write("bad.hex", ":0100000007F8\n:00000001ff\n").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(packets(), 0u);
    // A restart would also interrupt a working controller, so a refused file must not cause one
    // either.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
}

// Verify must compare without changing anything. The controller is first given a file and then
// other customer settings, so the match with the first file also shows that those settings are
// left out.
TEST_F(LumoCli, VerifyTellsWhetherTheControllerHoldsTheFileAndWritesNothing) {
    start();
    const std::string v5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    const std::string v6 = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
    ASSERT_EQ(cli({"upload", "PORT", v5}).status, 0);
    // The customer's choices are no part of the comparison.
    ASSERT_EQ(cli({"set", "PORT", "speed=10", "fob1=4"}).status, 0);
    // Folds packets and erases into one number, so a single comparison covers both. The factor
    // keeps an erase from being mistaken for a few packets.
    const auto writes = [&] {
        return sim->withModel([](auto& m) { return m.packetsReceived() + m.erases() * 1000; });
    };
    // Taken after the upload and the set, which do write, so that only the verify runs are
    // measured.
    const unsigned before = writes();

    const RunResult holds = cli({"verify", "PORT", v5});
    EXPECT_EQ(holds.status, 0) << holds.err;
    EXPECT_NE(holds.out.find("Speed limit: 10 mph"), std::string::npos) << holds.out;
    EXPECT_NE(holds.out.find("sample_v5.hex (Update file Software version: 05): all "),
              std::string::npos)
        << holds.out;

    const RunResult differs = cli({"verify", "PORT", v6, "--json"});
    EXPECT_EQ(differs.status, 5) << differs.err;
    const auto shown = nlohmann::json::parse(differs.out, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << differs.out;
    EXPECT_EQ(shown["port"], sim->slaveName());
    EXPECT_EQ(shown["device_id"], "0A55");
    EXPECT_FALSE(shown["holds_file"].get<bool>());
    // Only the bounds are checked: some blocks differ, and not more than were compared. Exact
    // counts would tie the test to the contents of the two samples.
    EXPECT_GT(shown["differing"].get<unsigned>(), 0u);
    EXPECT_LE(shown["differing"].get<unsigned>(), shown["blocks"].get<unsigned>());
    EXPECT_TRUE(shown["first_difference"].is_string()) << differs.out;

    const RunResult told = cli({"verify", "PORT", v6});
    EXPECT_NE(told.err.find("blocks differ, the first at 0x"), std::string::npos) << told.err;
    EXPECT_EQ(writes(), before) << "nothing erased or written";
    EXPECT_EQ(cli({"verify", "PORT"}).status, 2);
}

// Words swapped inside a block keep its checksum: the program read back
// finds them; where the controller does not give its bytes, the sums are
// compared and the result says so, in the text as in the JSON.
TEST_F(LumoCli, VerifyReadsTheProgramBackOrSaysThatOnlySumsWereCompared) {
    const std::string v5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    std::string text = readText(v5);
    const std::string record = ":081018001000700ED36E0F01F1";
    // Makes sure the sample still holds the record. Without it the test could go on with nothing
    // to swap, and the replacement would fail at a position that does not exist.
    ASSERT_NE(text.find(record), std::string::npos);
    // The same bytes, and the same record checksum, with the first two words swapped.
    text.replace(text.find(record), record.size(), ":08101800700E1000D36E0F01F1");
    TempFolder folder;
    const std::string swapped = folder.write("swapped.hex", text).string();
    const std::string only_sums =
        "the EEPROM bytes read back, but only the checksums of the program blocks, as ";
    const std::string could_pass =
        "; a checksum adds words, so words swapped inside a block could pass";
    sim::ControllerOptions without_read;
    without_read.faults.no_flash_read_reply = true;
    sim::ControllerOptions read_protected;
    read_protected.read_protected = true;
    struct Case {
        const char* what;
        sim::ControllerOptions options;
        unsigned lost_checksum;  // the verify's checksum reply lost, counted from 1; 0 for none
        int status;
        nlohmann::json first_difference;
        nlohmann::json cause;
        nlohmann::json compared;
    };
    // The controller holds the swapped program in each case. Read back, the difference is found at
    // 0x1018 with status 5. With sums only, the same program passes with status 0, so the result
    // has to say how little was compared. In the last case the comparison breaks off, and there is
    // no result to describe.
    const Case cases[] = {
        {"read back",
         {},
         0,
         5,
         "0x1018",
         nullptr,
         "every program and EEPROM byte of the file, read back"},
        {"ReadFlash not answered", without_read, 0, 0, nullptr, "ReadFlash not answered",
         only_sums + "the controller did not answer ReadFlash" + could_pass},
        {"read-protected", read_protected, 0, 0, nullptr, "read as zeros",
         only_sums +
             "the controller read its program back as zeros, as a read-protected part "
             "does" +
             could_pass},
        {"a checksum that never came", without_read, 3, 3, nullptr, "ReadFlash not answered",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.options);
        ASSERT_EQ(cli({"upload", "PORT", swapped}).status, 0);
        // The upload asks for checksums too, so the loss has to be counted from the frames seen so
        // far. If 6 have passed, a value of 3 strikes the 9th, the third that verify asks for. It
        // is set again before the second verify, since the count has moved on.
        const auto loseChecksum = [&] {
            sim->withModel([&](auto& m) {
                m.faults().line_losses = {
                    {sim::LineLoss::Kind::ReplyLost, 0x08, m.framesOnLine(0x08) + c.lost_checksum}};
            });
        };
        if (c.lost_checksum > 0) {
            loseChecksum();
        }
        const RunResult json = cli({"verify", "PORT", v5, "--json"});
        EXPECT_EQ(json.status, c.status) << json.err;
        const auto shown = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(shown.is_object()) << json.out;
        EXPECT_EQ(shown["first_difference"], c.first_difference);
        EXPECT_EQ(shown["sums_only_cause"], c.cause);
        // Only the first case expects true. A broken-off comparison is excluded by its status as
        // well as by its cause.
        EXPECT_EQ(shown["read_back"], c.cause.is_null() && c.status != 3);
        EXPECT_EQ(shown["compared"], c.compared);

        if (c.lost_checksum > 0) {
            loseChecksum();
        }
        const RunResult told = cli({"verify", "PORT", v5});
        EXPECT_EQ(told.status, c.status);
        // A run that broke off has a null in compared, which cannot be taken as a string, so it is
        // checked by its error text instead. Losing the third reply leaves two blocks compared.
        if (c.status == 3) {
            EXPECT_NE(told.err.find("stopped answering after 2 blocks compared"), std::string::npos)
                << told.err;
        } else {
            EXPECT_NE(told.out.find("\nCompared: " + c.compared.get<std::string>() + "\n"),
                      std::string::npos)
                << told.out;
        }
    }
}

TEST_F(LumoCli, VerifyComparesTheFirmwaresBytesOfTheSettingsBlockAndLeavesOutTheCustomers) {
    const std::string v5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    // The file's program without its settings block: what the controller
    // holds in the block stays its own.
    TempFolder folder;
    std::string program;
    std::istringstream lines(readText(v5));
    for (std::string line; std::getline(lines, line);) {
        // Drops the 12-byte record at offset 0x0010, which is the settings block, and keeps the
        // other lines as they are. An upload of the rest gives a matching program and leaves the
        // block to the case.
        if (line.rfind(":0C001000", 0) != 0) {
            program += line + "\n";
        }
    }
    const std::string program_only = folder.write("program.hex", program).string();
    struct Case {
        const char* what;
        Block held;  // the file's block is 05 02 03 21 19 11 22 00 00 00 00 33
        int status;
        const char* first;  // the first difference told, if any
    };
    // The block starts at 0xF00010, so a byte's address gives its place: the version is index 0,
    // the remote byte index 3 at 0xF00013 and the last reserved byte index 11 at 0xF0001B. 0xA1 is
    // 0x21 with bit 7 added, a bit outside the customer's choices. The first case changes both
    // fobs, the remote and the speed, and must still match.
    const Case cases[] = {
        {"the customer's choices", {5, 4, 1, 0x14, 12, 0x11, 0x22, 0, 0, 0, 0, 0x33}, 0, nullptr},
        {"a reserved byte", {5, 2, 3, 0x21, 25, 0x11, 0x22, 0, 0, 0, 0, 0x34}, 5, "0xF0001B"},
        {"the remote byte's bits 6-7",
         {5, 2, 3, 0xA1, 25, 0x11, 0x22, 0, 0, 0, 0, 0x33},
         5,
         "0xF00013"},
        {"the software version", {6, 2, 3, 0x21, 25, 0x11, 0x22, 0, 0, 0, 0, 0x33}, 5, "0xF00010"},
    };
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        options.settings = c.held;
        start(options);
        ASSERT_EQ(cli({"upload", "PORT", program_only}).status, 0) << c.what;
        const RunResult r = cli({"verify", "PORT", v5, "--json"});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        const auto shown = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(shown.is_object()) << r.out;
        if (c.first != nullptr) {
            EXPECT_EQ(shown["first_difference"], c.first) << c.what;
        }
    }
}

// No controller is started, so help has to work without one. The port pts/99 is only a word on the
// line and need not exist.
TEST_F(LumoCli, HelpAndUsage) {
    for (const char* command :
         {"ports", "info", "get", "set", "upload", "verify", "backup", "restore", "history"}) {
        for (const char* option : {"--help", "-h"}) {
            // Also after a port, where -h is never taken for one.
            for (const std::vector<std::string>& args :
                 {std::vector<std::string>{command, option}, {command, "pts/99", option}}) {
                const RunResult help = runProgram(LUMO_CLI_PATH, args);
                EXPECT_EQ(help.status, 0) << command << " " << option;
                EXPECT_EQ(help.out.rfind(std::string("Usage: lumo-cli ") + command, 0), 0u)
                    << help.out;
            }
        }
    }
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {"--help"}).status, 0);
    // No command at all and an unknown one are usage errors with status 2, while an explicit
    // request for help succeeds with 0.
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {}).status, 2);
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {"frobnicate"}).status, 2);
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {"--help", "frobnicate"}).status, 2)
        << "help for a command there is not is an unknown command";
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {"info"}).status, 2);
    EXPECT_EQ(runProgram(LUMO_CLI_PATH, {"ports"}).status, 0);
}

// The whole message is compared, so a suggestion must appear where a known option is close and
// must not appear where none is, as for --colour. For --devise=0A55 the option is suggested
// without the value. An option that exists but stands before the command gets its own advice.
TEST_F(LumoCli, AnUnknownOptionIsNamedWithTheOneMeantAndNothingIsSent) {
    start();
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"upload", "PORT", file, "--keep-setting"},
         "upload takes no option '--keep-setting'; did you mean '--keep-settings'?"},
        {{"upload", "--dryrun", file},
         "upload takes no option '--dryrun'; did you mean '--dry-run'?"},
        {{"get", "PORT", "--jsno"}, "get takes no option '--jsno'; did you mean '--json'?"},
        {{"restore", "PORT", "b.json", "--froce"},
         "restore takes no option '--froce'; did you mean '--force'?"},
        {{"history", "--jsn"}, "history takes no option '--jsn'; did you mean '--json'?"},
        {{"history", "--devise=0A55"},
         "history takes no option '--devise=0A55'; did you mean '--device'?"},
        {{"info", "PORT", "--colour"}, "info takes no option '--colour'"},
        {{"set", "PORT", "-s", "speed=5"}, "set takes no option '-s'"},
        {{"--force", "restore", "PORT", "b.json"},
         "restore takes no option '--force' before its name: give it after 'restore'"},
        {{"--frobnicate", "info", "PORT"}, "info takes no option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, "lumo-cli: " + c.err + " (see 'lumo-cli --help')\n");
    }
    // Counts frames of any kind, not just writes, so not even the first query may have gone out.
    // One check after the loop covers the cases, as they share the controller.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), 0u);
    // An option's value is no option, whatever it looks like.
    EXPECT_EQ(cli({"history", "--device", "-x"}).status, 0);
}

// A value can be absent because the line ends or because nothing follows the equals sign. Both are
// refused with the same text for --device. The reverse, a value for an option that takes none, is
// refused as well.
TEST_F(LumoCli, AnOptionWithoutItsValueSaysWhatItNeedsAndNothingIsSent) {
    start();
    const std::string file = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
    const std::string device = "--device needs a device id, as 'lumo-cli info' shows it (0A55)";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"history", "--device"}, device},
        {{"history", "--device="}, device},
        {{"info", "PORT", "--port"},
         "--port needs a port: a name from 'lumo-cli ports' or a device path"},
        {{"upload", "PORT", file, "--keep-settings="},
         "--keep-settings= needs the name of the file to keep them in"},
        // And one that takes none says so.
        {{"get", "PORT", "--json=no"}, "--json takes no value"},
        {{"--verbose=1", "get", "PORT"}, "--verbose takes no value"},
    };
    for (const auto& c : cases) {
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, "lumo-cli: " + c.err + " (see 'lumo-cli --help')\n");
    }
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), 0u);
}

// Keeps the help and the argument parser in step: the options are read out of the usage lines and
// then tried on the command they belong to.
TEST_F(LumoCli, EveryOptionACommandsUsageNamesIsOneItTakes) {
    for (const char* command :
         {"ports", "info", "get", "set", "backup", "restore", "upload", "verify", "history"}) {
        // The usage: its first line, and those after it that begin as a
        // usage does; the words that begin with "--" in them.
        std::istringstream help(cli({command, "--help"}).out);
        std::vector<std::vector<std::string>> named;  // each option, and a value it takes
        // Reads on only while the lines look like usage and stops at the first that does not, so
        // options mentioned in the explanations below are not collected.
        for (std::string line;
             std::getline(help, line) &&
             (line.starts_with("Usage: ") || line.starts_with("       lumo-cli "));) {
            for (std::size_t at = line.find("--"); at != std::string::npos;
                 at = line.find("--", at + 2)) {
                // The option ends at a blank, a bracket or an equals sign. At the end of the line
                // the search gives npos, the largest value, and min turns that into the line's
                // length.
                const std::size_t end = std::min(line.size(), line.find_first_of(" []=", at));
                named.push_back({line.substr(at, end - at)});
                // An option with a separate value needs one here, or it would swallow the
                // --unknown added below as its value and the expected message would not come.
                if (line.compare(end, 2, " I") == 0) {  // --device ID
                    named.back().push_back("0A55");
                }
            }
        }
        // Without an option found the loop below would check nothing and pass, for example after a
        // change in the layout of the help.
        EXPECT_FALSE(named.empty()) << command;
        // An option taken lets the next, unknown one be the one named: the
        // line is refused before anything runs.
        for (std::vector<std::string> args : named) {
            const std::string option = args.front();
            args.insert(args.begin(), command);
            args.push_back("--unknown");
            const RunResult r = cli(args);
            EXPECT_EQ(r.err, std::string("lumo-cli: ") + command +
                                 " takes no option '--unknown' (see 'lumo-cli --help')\n")
                << option;
        }
    }
}

}  // namespace
}  // namespace lumo::test
