/*
 * Feeds word lists to parseSimOptions, which fills a SimOptions and returns true, or returns false
 * and leaves a message in the error string. The tests look at both outcomes: the fields that
 * accepted words set, the defaults that stay when an option is not given, and the exact wording of
 * refusals. One test turns to simUsage() instead and feeds the options it finds in that text back
 * to the parser, which ties the help to what is accepted. Options objects are made anew for
 * separate parses, so no setting carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "sim/sim_options.h"

namespace lumo::sim {
namespace {

TEST(SimOptions, ReadsIdentitySettingsFaultsAndFiles) {
    SimOptions options;
    std::string error;
    // The list mixes options that take a value with bare flags, so a flag that swallowed the next
    // word, or a value read as an option, would upset what follows it. ASSERT stops the test on a
    // refusal, since the checks below mean nothing on partly filled options.
    ASSERT_TRUE(parseSimOptions({"--bootloader",
                                 "AB0C",
                                 "--device-id",
                                 "0a55",
                                 "--software-version",
                                 "123",
                                 "--remote",
                                 "0x09",
                                 "--speed",
                                 "40",
                                 "--reserved",
                                 "01020304050607",
                                 "--silent-after",
                                 "3",
                                 "--wrong-checksum",
                                 "--pace",
                                 "--write-ms",
                                 "20",
                                 "--dump",
                                 "d.txt",
                                 "--link",
                                 "l",
                                 "--eeprom-byte-ms",
                                 "0",
                                 "--max-packet",
                                 "0x8A",
                                 "--restart-ms",
                                 "200",
                                 "--write-anywhere"},
                                options, error))
        << error;
    // Bootloader and device id are bare hex digits, two per byte and in order: "0a55" becomes
    // 0x0A, 0x55. Upper and lower case digits both count.
    EXPECT_EQ(options.controller.bootloader, (std::array<std::uint8_t, 2>{0xAB, 0x0C}));
    EXPECT_EQ(options.controller.device_id, (std::array<std::uint8_t, 2>{0x0A, 0x55}));
    // Several options write into this one array: byte 0 is the software version, byte 3 the
    // remote, byte 4 the speed and bytes 5 to 11 the seven reserved bytes. Bytes 1 and 2 have no
    // option in the list above, so 2 and 3 are the values they hold by default.
    EXPECT_EQ(options.controller.settings,
              (std::array<std::uint8_t, 12>{123, 2, 3, 0x09, 40, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(options.controller.faults.silent_after_packets, 3u);
    EXPECT_TRUE(options.controller.faults.wrong_checksum);
    EXPECT_TRUE(options.serve.pace);
    EXPECT_EQ(options.controller.write_ms, 20u);
    // Zero is a valid time here, while --flash-kib and --late-reply refuse it.
    EXPECT_EQ(options.controller.eeprom_byte_ms, 0u);
    // Numbers may be given in hex with a 0x prefix: 0x8A is 8 * 16 + 10 = 138.
    EXPECT_EQ(options.controller.max_packet, 138u);
    EXPECT_EQ(options.controller.restart_ms, 200u);
    EXPECT_TRUE(options.controller.write_anywhere);
    EXPECT_FALSE(options.controller.overwrite_flash);
    EXPECT_EQ(options.dump_path, "d.txt");
    EXPECT_EQ(options.link_path, "l");

    EXPECT_FALSE(options.version);
    // No --build was given, so this pins the default, as the check of the version flag before it
    // does.
    EXPECT_EQ(options.controller.build, BootloaderBuild::Newer);

    SimOptions adapter;
    ASSERT_TRUE(parseSimOptions({"--latency-ms", "16"}, adapter, error)) << error;
    EXPECT_EQ(adapter.serve.latency_ms, 16u);
    // The default again: only --latency-ms was parsed into this object.
    EXPECT_EQ(adapter.controller.unlock_reply, UnlockReply::ClearedAfterErase);

    SimOptions faults;
    ASSERT_TRUE(
        parseSimOptions({"--refuse-flash-at", "0x1040", "--late-reply", "3"}, faults, error))
        << error;
    EXPECT_EQ(faults.controller.faults.refuse_flash_at, 0x1040u);
    EXPECT_EQ(faults.controller.faults.late_reply_to_packet, 3u);
    EXPECT_FALSE(faults.controller.read_protected);

    SimOptions reads;
    ASSERT_TRUE(parseSimOptions({"--read-protected", "--no-flash-read-reply"}, reads, error))
        << error;
    EXPECT_TRUE(reads.controller.read_protected);
    EXPECT_TRUE(reads.controller.faults.no_flash_read_reply);
    // Looks at adapter, which never got --answer-reset, to show that it is off by default; the
    // loop below shows the option turning it on.
    EXPECT_FALSE(adapter.controller.answers_reset);

    const std::pair<const char*, UnlockReply> builds[] = {
        {"cleared-after-erase", UnlockReply::ClearedAfterErase},
        {"cleared-after-writes", UnlockReply::ClearedAfterWrites},
        {"echoed", UnlockReply::Echoed},
    };
    for (const auto& [mode, build] : builds) {
        SimOptions other;
        ASSERT_TRUE(parseSimOptions({"--unlock-reply", mode, "--answer-reset"}, other, error))
            << error;
        EXPECT_EQ(other.controller.unlock_reply, build) << mode;
        EXPECT_TRUE(other.controller.answers_reset);
    }
}

// A build brings its own bootloader version, 19 00 for 2018 and 01 02 for newer. An explicit
// --bootloader wins over it, as the third case shows with 19 01, so the check goes through
// bootloaderVersion(), which settles the two.
TEST(SimOptions, TheBuildIsChosenByName) {
    const std::tuple<std::vector<std::string>, BootloaderBuild, std::array<std::uint8_t, 2>>
        cases[] = {
            {{"--build", "2018"}, BootloaderBuild::CodeGenerator2018, {0x19, 0x00}},
            {{"--build", "newer"}, BootloaderBuild::Newer, {0x01, 0x02}},
            {{"--build", "2018", "--bootloader", "1901"},
             BootloaderBuild::CodeGenerator2018,
             {0x19, 0x01}},
        };
    for (const auto& [args, build, version] : cases) {
        SimOptions options;
        std::string error;
        ASSERT_TRUE(parseSimOptions(args, options, error)) << error;
        EXPECT_EQ(options.controller.build, build) << args[1];
        EXPECT_EQ(options.controller.bootloaderVersion(), version) << args[1];
    }
}

TEST(SimOptions, VersionAsksForTheProgramsOwnAndTheSoftwareVersionByteHasItsOwnOption) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parseSimOptions({"--version"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    // 5 is the default of byte 0. A --version that was taken for --software-version would have
    // changed it or asked for a value.
    EXPECT_EQ(options.controller.settings[0], 5) << "the controller's software version as it was";
}

TEST(SimOptions, MistakesAreNamed) {
    // Values fail by range (256 does not fit a byte, 65536 does not fit 16 bits), by length ("12"
    // is one byte where two are needed) or by a single wrong digit (the G in an otherwise full
    // seven bytes). A near miss of a known option gets a suggestion, while --frobnicate gets none.
    // In "--pace fast" the flag takes nothing, so the stray word is itself reported as an unknown
    // option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--speed"}, "--speed needs a value"},
        {{"--speed", "256"}, "bad value for --speed: '256'"},
        {{"--speed", "-1"}, "bad value for --speed: '-1'"},
        {{"--bootloader", "12"}, "bad value for --bootloader: '12'"},
        {{"--reserved", "0102030405060G"}, "bad value for --reserved: '0102030405060G'"},
        {{"--flash-kib", "0"}, "bad value for --flash-kib: '0'"},
        {{"--max-packet", "65536"}, "bad value for --max-packet: '65536'"},
        {{"--unlock-reply", "wiped"}, "bad value for --unlock-reply: 'wiped'"},
        {{"--late-reply", "0"}, "bad value for --late-reply: '0'"},
        {{"--build", "2019"}, "bad value for --build: '2019'"},
        {{"--software-version"}, "--software-version needs a value"},
        {{"--link="}, "--link needs a value"},
        {{"--pace=slow"}, "--pace takes no value"},
        {{"--link", "--help=1", "--help=2"}, "--help takes no value"},
        {{"--speed=256"}, "bad value for --speed: '256'"},
        {{"--speeed", "40"}, "unknown option '--speeed'; did you mean '--speed'?"},
        {{"--wrong-checksun"},
         "unknown option '--wrong-checksun'; did you mean '--wrong-checksum'?"},
        {{"--pace", "fast"}, "unknown option 'fast'"},
        // An unknown option is named before a bad value, wherever it stands.
        {{"--speed", "256", "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const auto& [args, message] : cases) {
        SimOptions options;
        std::string error;
        EXPECT_FALSE(parseSimOptions(args, options, error));
        // The whole message is compared, so a change of wording or quoting in the parser has to be
        // made in the table too.
        EXPECT_EQ(error, message);
    }
}

// A value follows its option as the next word or after "=", as with every
// program of the tool that takes a path.
TEST(SimOptions, AValueComesAsTheNextWordOrAfterAnEqualsSign) {
    const std::vector<std::string> apart = {"--link",  "/tmp/lumo", "--dump",       "d.txt",
                                            "--speed", "40",        "--lose-frame", "checksum:2"};
    const std::vector<std::string> joined = {"--link=/tmp/lumo", "--dump=d.txt", "--speed=40",
                                             "--lose-frame=checksum:2"};
    // Both spellings must give the same result, so one set of checks serves both lists; args[0] in
    // a failure tells which one it was.
    for (const auto& args : {apart, joined}) {
        SimOptions options;
        std::string error;
        ASSERT_TRUE(parseSimOptions(args, options, error)) << args[0] << ": " << error;
        EXPECT_EQ(options.link_path, "/tmp/lumo") << args[0];
        EXPECT_EQ(options.dump_path, "d.txt") << args[0];
        EXPECT_EQ(options.controller.settings[4], 40) << args[0];
        // ASSERT rather than EXPECT, because the next line reads element 0, which an empty list
        // does not have.
        ASSERT_EQ(options.controller.faults.line_losses.size(), 1u) << args[0];
        EXPECT_EQ(options.controller.faults.line_losses[0].command, command::kChecksum) << args[0];
    }
}

// Every option the usage text offers is one lumo-sim takes.
TEST(SimOptions, EveryOptionOfTheUsageIsKnown) {
    const std::string usage = simUsage();
    std::set<std::string> named;
    // Finds options by a space before the two dashes, so one at the very start of a line would be
    // missed. The search resumes one past the last match, which is enough to move on to the next
    // option.
    for (std::size_t at = usage.find(" --"); at != std::string::npos;
         at = usage.find(" --", at + 1)) {
        const std::size_t start = at + 1;
        // The name ends at a space or a newline. If the text ends first, find_first_of gives npos
        // and substr simply takes the rest.
        const std::string option = usage.substr(start, usage.find_first_of(" \n", start) - start);
        SimOptions options;
        std::string error;
        // The result is ignored on purpose: an option that needs a value fails when given alone,
        // and that is fine here. Only an "unknown option" message means that the usage offers
        // something the parser does not take.
        parseSimOptions({option}, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << option << ": " << error;
        named.insert(option);
    }
    // Those on a line of their own, and those after another on its line.
    for (const char* option : {"--no-eeprom-reply-after-restart", "--fob2", "--lose-frame"}) {
        // Guards the scan itself: had it found nothing, the loop above would have passed without
        // checking anything.
        EXPECT_TRUE(named.contains(option)) << option;
    }
}

// The value reads command:nth, and --lose-frame also takes "+after": "write-flash:5+1" gives nth 5
// and after 1, and without the plus after is 0. Repeated options add up, and the three kinds share
// one list in the order given.
TEST(SimOptions, ALineThatLosesFramesIsGivenByCommandAndCount) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parseSimOptions(
        {"--lose-frame", "write-flash:5+1", "--lose-frame", "write-eeprom:1", "--lose-reply",
         "checksum:2", "--noise-before-reply", "read-info:1", "--lose-reply", "read-flash:3"},
        options, error))
        << error;
    using Kind = LineLoss::Kind;
    const auto& losses = options.controller.faults.line_losses;
    // Must hold before the loop, which uses the same index for losses and for the five expected
    // entries.
    ASSERT_EQ(losses.size(), 5u);
    const std::tuple<Kind, std::uint8_t, unsigned, unsigned> expected[] = {
        {Kind::FrameLost, command::kWriteFlash, 5, 1},
        {Kind::FrameLost, command::kWriteEeprom, 1, 0},
        {Kind::ReplyLost, command::kChecksum, 2, 0},
        {Kind::NoiseBeforeReply, command::kReadInfo, 1, 0},
        {Kind::ReplyLost, command::kReadFlash, 3, 0},
    };
    for (std::size_t i = 0; i < losses.size(); ++i) {
        EXPECT_EQ(
            std::make_tuple(losses[i].kind, losses[i].command, losses[i].nth, losses[i].after),
            expected[i])
            << i;
    }
    // Refused are a missing count, a count of 0 (counting starts at 1), an unknown command, a plus
    // with no number on one side, a plus on --lose-reply, and a count that is not a number.
    for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--lose-frame", "write-flash"},
             {"--lose-frame", "write-flash:0"},
             {"--lose-frame", "flash:1"},
             {"--lose-frame", "write-flash:1+"},
             {"--lose-frame", "write-flash:+1"},
             {"--lose-reply", "checksum:1+1"},
             {"--noise-before-reply", "checksum:x"},
         }) {
        SimOptions bad;
        EXPECT_FALSE(parseSimOptions({option, value}, bad, error)) << option << " " << value;
        EXPECT_EQ(error, "bad value for " + option + ": '" + value + "'");
    }
}

}  // namespace
}  // namespace lumo::sim
