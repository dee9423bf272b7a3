// What lumo-cli prints, whatever the names it is given and wherever its
// output goes: names that are not UTF-8 text, output that cannot be
// written, JSON from every command, and commands that can be pasted.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_fixture.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;
using CliOutput = CliTest;

const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
constexpr std::string_view kLatin1 = "caf\xE9";  // "café" in Latin-1: no UTF-8

// A byte that is no UTF-8 is shown as \xE9, in the same way for the file, the port and the backup.
// In JSON the backslash is itself escaped, which gives \\xE9, and four backslashes in the literals
// here.
TEST_F(CliOutput, NamesThatAreNotUtf8AreShownEscapedAndTheWorkIsReported) {
    start();
    TempFolder folder;
    const std::string where = folder.path().string();
    const fs::path file = folder.path() / (std::string(kLatin1) + ".hex");
    fs::copy_file(kSampleV5, file);
    const fs::path port = folder.path() / ("port " + std::string(kLatin1));
    // The port is reached through a link, since the simulator's own name is plain text and could
    // not show the escaping.
    fs::create_symlink(sim->slavePath(), port);

    const RunResult upload =
        cli({"upload", port.string(), file.string(), "--json", "--keep-settings"}, {where});
    EXPECT_EQ(upload.status, 0) << upload.err;
    EXPECT_NE(upload.out.find("\"file\":\"" + where + "/caf\\\\xE9.hex\""), std::string::npos)
        << upload.out;
    EXPECT_NE(upload.out.find("\"settings_kept\":true"), std::string::npos) << upload.out;
    // One restart shows that the upload went through to its end: the odd names changed the report
    // and not the work.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 1u);

    struct Case {
        std::vector<std::string> args;
        std::string out;  // found in standard output
        std::string err;  // the error stream, whole
    };
    const std::string escape = "\x1B[2J";  // a name that would clear the terminal
    const Case cases[] = {
        {{"info", port.string(), "--json"}, "{\"port\":\"" + where + "/port caf\\\\xE9\",", ""},
        {{"backup", port.string(), where + "/b" + std::string(kLatin1) + ".json"},
         " to " + where + "/bcaf\\xE9.json\n",
         ""},
        {{"restore", "PORT", where + "/" + std::string(kLatin1) + escape + ".json"},
         "",
         "lumo-cli: " + where +
             "/caf\\xE9\\x1B[2J.json is not found, not a backup; nothing was "
             "written\n"},
        {{"upload", "PORT", where + "/" + std::string(kLatin1) + escape + ".hex", "--json"},
         "{\"error\":\"" + where +
             "/caf\\\\xE9\\\\x1B[2J.hex is not found, not an update file; "
             "nothing was sent\",\"exit_status\":2}\n",
         "lumo-cli: " + where +
             "/caf\\xE9\\x1B[2J.hex is not found, not an update file; nothing "
             "was sent\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = cli(c.args);
        // An empty string is found in whatever text there is, so a case with an empty out leaves
        // standard output unchecked. The error stream is compared whole.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends the program. In the
// middle of an upload that would leave the controller without its firmware, so the work must be
// finished first and the loss reported by status 6 afterwards.
TEST_F(CliOutput, AReaderThatGoesAwayNeverStopsAnUpload) {
    struct Case {
        const char* what;
        std::uint16_t max_packet;  // 0: a note on the error stream before the erase
        bool close_errors;         // else standard output, after the first line
        std::string err;
    };
    const Case cases[] = {
        {"standard output closed", 256, false,
         "lumo-cli: the output is incomplete: writing to standard output failed: Broken pipe\n"},
        {"standard error closed", 0, true, ""},
    };
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        options.settings = kCustomer;
        options.max_packet = c.max_packet;
        start(options);
        TempFolder folder;
        ChildProcess child(LUMO_CLI_PATH,
                           {"upload", sim->slaveName(), kSampleV5, "--keep-settings"},
                           own({folder.path()}));
        if (c.close_errors) {
            child.closeErrors();
        } else {
            // Reading this first line makes sure that the output was still open at the start and
            // is closed while the upload has work left.
            EXPECT_EQ(child.readLine().rfind("Settings saved to ", 0), 0u) << c.what;
            child.closeOutput();
        }
        EXPECT_EQ(child.wait(), 6) << c.what << ": " << child.err;
        // With the error stream closed nobody can be told in words, so the status is the one sign
        // left and the text read is empty.
        EXPECT_EQ(child.err, c.err) << c.what;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 1u) << c.what;
        EXPECT_EQ(settings(), kCustomerKept)
            << c.what << ": the settings written back all the same";
    }
}

TEST_F(CliOutput, ClosedStandardDescriptorsNeverSendTextDownTheLine) {
    // Input and output closed by the caller: the files the upload opens
    // must not take their numbers, or the progress goes to the controller.
    unsigned frames[2] = {};
    // The run with open descriptors gives the number of frames to expect, and the one with closed
    // descriptors must match it. A new file gets the lowest free number, so a port opened after 0
    // and 1 were closed could become standard output.
    for (const bool closed : {false, true}) {
        start();
        const std::string redirect = closed ? " <&- >&-" : "";
        // The shell closes the descriptors and then becomes lumo-cli through exec. The word after
        // the script is its $0, here the program's path, and the words after that are "$@".
        const RunResult r = runProgram("/bin/sh",
                                       {"-c", "exec \"$0\" \"$@\"" + redirect, LUMO_CLI_PATH,
                                        "upload", sim->slaveName(), kSampleV5},
                                       own());
        EXPECT_EQ(r.status, 0) << redirect << ": " << r.err;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 1u) << redirect;
        frames[closed] = sim->withModel([](auto& m) { return m.framesReceived(); });
    }
    EXPECT_EQ(frames[true], frames[false]) << "frames the controller received";
}

TEST_F(CliOutput, OutputThatCannotBeWrittenIsAnError) {
    start();
    const std::string lost =
        "lumo-cli: the output is incomplete: writing to standard output failed: No space left on "
        "device\n";
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"get", "PORT"}, 6},
        {{"info", "PORT", "--json"}, 6},
        {{"upload", "--dry-run", kSampleV5}, 6},
        {{"ports", "--json"}, 6},
        {{"--version"}, 6},
        // A failure's own status stays: it tells more than the lost output.
        {{"info", "lumo-no-such-port", "--json"}, 3},
    };
    for (const auto& [args, status] : cases) {
        // /dev/full refuses what is written to it with "No space left on device", so the output is
        // lost although it was open and looked usable.
        const RunResult r = cli(args, {.out_file = "/dev/full"});
        EXPECT_EQ(r.status, status) << args[0];
        // The end is compared and not the whole, because the command that fails for its own reason
        // says so first.
        EXPECT_TRUE(r.err.ends_with(lost)) << args[0] << ": " << r.err;
    }
}

TEST_F(CliOutput, EveryCommandAnswersJsonUsageErrorsIncluded) {
    start();
    TempFolder folder;
    const std::string backup = (folder.path() / "customer.json").string();
    ASSERT_EQ(cli({"backup", "PORT", backup}).status, 0);
    // Moves the speed away from the backup's value, so that the restore below has something to put
    // back and the check at the end can tell whether it did.
    ASSERT_EQ(cli({"set", "PORT", "speed=5"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string begins;  // the one JSON object's beginning
    };
    const Case cases[] = {
        {{"ports", "--json"}, 0, "{\"ports\":["},
        {{"restore", "PORT", backup, "--json"}, 0, "{\"version\":5,\"fob1\":{\"value\":2,"},
        {{"ports", "--json", "extra"}, 2, "{\"error\":\"ports takes no arguments but --json"},
        {{"frobnicate", "--json"}, 2, "{\"error\":\"unknown command 'frobnicate'"},
        {{"info", "--json"}, 2, "{\"error\":\"info takes one port"},
        {{"get", "PORT", "--json=no", "--json"}, 2, "{\"error\":\"--json takes no value"},
        {{"restore", "PORT", "--json"}, 2, "{\"error\":\"restore takes a port and a backup file"},
        {{"set", "PORT", "speed=99", "--json"}, 2, "{\"error\":\"bad value in 'speed=99'"},
    };
    for (const Case& c : cases) {
        const RunResult r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << c.args[0] << ": " << r.out;
        // One line feed in the whole output means one object on one line, which a script can read
        // as a unit.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args[0] << ": " << r.out;
    }
    EXPECT_EQ(settings(), kInitial) << "restored with --json";
}

// The advice is taken from the error stream and run by a real shell. A name with a space, an
// apostrophe and double quotes needs correct quoting to reach the program as one argument.
TEST_F(CliOutput, TheRestoreToldAfterAnUploadCanBePastedAsItIs) {
    sim::ControllerOptions options;
    options.settings = kCustomer;
    options.faults.no_eeprom_reply_after_restart = true;  // the settings cannot be written back
    // Starts a new controller and links the odd name to its port. The folder belongs to the
    // caller, so the link and the kept settings are still there when the command is pasted.
    const auto upload = [&](const TempFolder& folder, std::vector<std::string> more) {
        start(options);
        const fs::path port = folder.path() / "it's my \"port\"";
        fs::create_symlink(sim->slavePath(), port);
        std::vector<std::string> args = {"upload", port.string(), kSampleV5, "--keep-settings"};
        args.insert(args.end(), more.begin(), more.end());
        return cli(args, {folder.path()});
    };
    TempFolder json_folder;
    const RunResult json = upload(json_folder, {"--json"});
    EXPECT_NE(json.out.find("\"next_commands\":[\"lumo-cli restore '"), std::string::npos)
        << json.out;

    TempFolder folder;
    const RunResult told = upload(folder, {});
    ASSERT_EQ(told.status, 4) << told.err;
    // The command ends its line: from "lumo-cli restore" to the line end.
    const auto begin = told.err.find("lumo-cli restore ");
    ASSERT_NE(begin, std::string::npos) << told.err;
    // The length is the distance to the next line feed: with the command at 10 and the line feed
    // at 60, 50 characters are taken.
    const std::string command = told.err.substr(begin, told.err.find('\n', begin) - begin);
    // Before the command is pasted the customer's settings must be missing, or the last check
    // would prove nothing about the restore.
    ASSERT_EQ(settings(), kInitial) << "the update file's settings";

    // The controller answers again from here on, as the pasted restore has to succeed against the
    // same one.
    sim->withModel([](auto& m) { m.faults().no_eeprom_reply_after_restart = false; });
    const std::string programs = fs::path(LUMO_CLI_PATH).parent_path().string();
    // PATH is set on a line of its own, so the shell already uses it when it looks up lumo-cli in
    // the next line. The command runs in the upload's folder, where a relative name of the
    // settings file still leads to it.
    const RunResult pasted = runProgram(
        "/bin/bash", {"-c", "PATH=" + programs + ":$PATH\n" + command}, own({folder.path()}));
    EXPECT_EQ(pasted.status, 0) << command << "\n" << pasted.err;
    EXPECT_EQ(settings(), kCustomerKept) << command;
}

}  // namespace
}  // namespace lumo::test
