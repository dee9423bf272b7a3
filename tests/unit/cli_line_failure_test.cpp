// lumo-cli's messages name the system's reason when the port's line fails:
// the commands run on a scripted line with the simulated controller's model
// behind it.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "support/cli_rig.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

// Runs whole lumo-cli commands against a scripted serial line and compares the exit status and the
// text with what a user should see when that line fails. The failing runs arrange the rig first,
// with the system's reason and the command code after which writes fail, then call run and read
// the rig's err or out stream. The upload file has four data records and an end record: three
// adjoining bytes from 0x1000, then one at address 0, so the progress message counts to 4, not 5.
constexpr const char* kFile =
    ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0100000007F8\n:00000001FF\n";

TEST(CliLineFailure, TheErrorMessageEndsWithTheSystemsReason) {
    TempFolder folder;
    // The path is kept in a variable because the last case's expected text needs it: the repair
    // hint repeats the upload command with the same file.
    const std::string file = folder.write("f.hex", kFile);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(CliRig&)> arrange;
        int status;
        std::string err;
    };
    // The settings write and the erase share one arrangement: the EPROM read still gets through
    // and the next write fails, so nothing on the controller has changed. The last case lets the
    // erase through too, so the failure comes after the old firmware is gone and the message must
    // ask for a repair.
    const Case cases[] = {
        {"a port that will not open",
         {"info", "ttyTEST0"},
         [](CliRig& r) {
             // The message is built from separate fields: fail_open_reason picks the advice,
             // system_reason is the text after "open failed:".
             r.device.script->fail_open = true;
             r.device.script->fail_open_reason = OpenFailure::PermissionDenied;
             r.device.script->system_reason = "Permission denied";
         },
         cli::exit_code::kNoController,
         "lumo-cli: ttyTEST0: permission denied. Ask for access to serial ports (on Linux, the "
         "dialout group), then log in again. ttyTEST0: open failed: Permission denied\n"},
        {"a settings write",
         {"set", "ttyTEST0", "fob1=1"},
         [](CliRig& r) { r.failWritesAfter(command_code::kReadEPROM); },
         cli::exit_code::kRefused,
         "lumo-cli: the controller did not take the new settings: try again. ttyTEST0: write "
         "failed: Input/output error\n"},
        {"the erase",
         {"upload", "ttyTEST0", file},
         [](CliRig& r) { r.failWritesAfter(command_code::kReadEPROM); },
         cli::exit_code::kUploadFailed,
         "lumo-cli: Failed to send Erase command: nothing was changed. ttyTEST0: write failed: "
         "Input/output error\n"},
        {"a packet of the upload",
         {"upload", "ttyTEST0", file},
         [](CliRig& r) { r.failWritesAfter(command_code::kEraseFlash); },
         cli::exit_code::kUploadFailed,
         "lumo-cli: upload stopped at record 3 of 4: Error: Failed to send data record; the "
         "controller was not restarted and its firmware is incomplete: run the same upload "
         "again to repair it. ttyTEST0: write failed: Input/output error\n"
         "lumo-cli: to repair it, run the same upload again: lumo-cli upload ttyTEST0 " +
             file + "\n"},
    };
    for (const auto& c : cases) {
        CliRig rig;
        // Set before arrange runs, so a case can replace it, as the port that will not open does.
        rig.device.script->system_reason = "Input/output error";
        c.arrange(rig);
        EXPECT_EQ(rig.run(c.args), c.status) << c.what;
        EXPECT_EQ(rig.err.str(), c.err) << c.what;
    }
}

TEST(CliLineFailure, AnUploadsJsonNamesTheLinesFailure) {
    TempFolder folder;
    CliRig rig;
    rig.device.script->system_reason = "Input/output error";
    rig.failWritesAfter(command_code::kEraseFlash);
    EXPECT_EQ(rig.run({"upload", "ttyTEST0", folder.write("f.hex", kFile), "--json"}),
              cli::exit_code::kUploadFailed);
    EXPECT_NE(rig.out.str().find("\"line_failure\":\"ttyTEST0: write failed: Input/output error\""),
              std::string::npos)
        << rig.out.str();

    // An upload the line did not fail tells none.
    CliRig sound;
    EXPECT_EQ(sound.run({"upload", "ttyTEST0", folder.write("g.hex", kFile), "--json"}),
              cli::exit_code::kOk);
    EXPECT_NE(sound.out.str().find("\"line_failure\":null"), std::string::npos) << sound.out.str();

    // An erase the controller did not confirm is told in the run's object too.
    CliRig unconfirmed;
    // Here the line itself works but the erase gets no confirmation, so the outcome is told by the
    // state field.
    unconfirmed.model.faults().silent_erase = true;
    EXPECT_EQ(unconfirmed.run({"upload", "ttyTEST0", folder.write("h.hex", kFile), "--json"}),
              cli::exit_code::kUploadFailed);
    EXPECT_NE(unconfirmed.out.str().find("\"state\":\"the controller did not confirm the erase: "
                                         "it may be erased, run the upload again\""),
              std::string::npos)
        << unconfirmed.out.str();
}

}  // namespace
}  // namespace lumo::test
