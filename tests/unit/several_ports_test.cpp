// What an upload on several ports takes from the lumo-cli it runs for each
// port: the lines told on the result descriptor and what came on the error
// stream, played here by a small program in place of lumo-cli.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/cli_rig.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

constexpr const char* kFile =
    ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0100000007F8\n:00000001FF\n";

// Tells a message naming its port, then its result on a last line left
// without its end; writes a line of its own on its error stream.
constexpr const char* kTellingProgram =
    "#!/bin/sh\n"
    "printf '{\"message\":\"checked %s\"}\\n{\"result\":{\"outcome\":\"finished\"}}' \"$2\" >&3\n"
    "echo 'a report of its own' >&2\n";

// The script run in place of the lumo-cli of each port.
void runInstead(CliRig& rig, const TempFolder& folder, const std::string& script) {
    const std::filesystem::path program = folder.write("instead.sh", script);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    rig.context.program_path = program.string();
}

// An upload of kFile on two ports, `program` standing in for each port's
// lumo-cli: its exit status and what it wrote.
struct TwoPorts {
    int status;
    nlohmann::json out;
    std::string err;
};

TwoPorts uploadOnTwoPorts(const char* program_text) {
    TempFolder folder;
    const std::string file = folder.write("f.hex", kFile).string();
    CliRig rig;
    runInstead(rig, folder, program_text);
    const int status = rig.run({"upload", "p1,p2", file, "--json"});
    return {status, nlohmann::json::parse(rig.out.str(), nullptr, false), rig.err.str()};
}

TEST(SeveralPortsTold, EachPortKeepsWhatItsLumoCliToldAndWroteOnItsErrorStream) {
    const TwoPorts told = uploadOnTwoPorts(kTellingProgram);
    EXPECT_EQ(told.status, cli::exit_code::kOk) << told.err;
    const nlohmann::json& out = told.out;
    ASSERT_TRUE(out.is_object()) << out;
    ASSERT_EQ(out["uploads"].size(), 2u) << out;
    for (const std::string port : {"p1", "p2"}) {
        const nlohmann::json& run = out["uploads"][port == "p1" ? 0 : 1];
        EXPECT_EQ(run["result"]["outcome"], "finished") << port << ": the unended last line";
        std::vector<std::string> messages = run["messages"];
        std::sort(messages.begin(), messages.end());  // two streams: either may come first
        EXPECT_EQ(messages, (std::vector<std::string>{"a report of its own", "checked " + port}))
            << port;
    }
}

// Names of any script line up: each column is as wide as its widest name
// as a terminal shows it, whatever its bytes.
TEST(SeveralPortsTold, TheTableLinesUpNamesByTheColumnsTheyTake) {
    TempFolder folder;
    const std::string file = folder.write("f.hex", kFile).string();
    CliRig rig;
    runInstead(rig, folder, kTellingProgram);
    EXPECT_EQ(rig.run({"upload", "p1,port-\u00e9,\u7aef\u53e31,e\u0301x", file}),
              cli::exit_code::kOk)
        << rig.err.str();
    EXPECT_EQ(rig.out.str(),
              "PORT    DEVICE  BEFORE  AFTER  OUTCOME   NEXT STEP\n"
              "p1      -       -       -      finished\n"
              "port-\u00e9  -       -       -      finished\n"
              "\u7aef\u53e31   -       -       -      finished\n"
              "e\u0301x      -       -       -      finished\n");
}

// The update file is changed on disk after lumo-cli checked it and before
// the lumo-cli of each port reads it: each port refuses it, and nothing
// else is done there.
TEST(SeveralPortsTold, AFileChangedAfterItWasCheckedIsRefusedOnEveryPort) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "f.hex";
    const std::filesystem::path history = folder.path() / "lumo-config" / "history.jsonl";
    const std::string changes = "#!/bin/sh\nprintf ':00000001FF\\n' > '" + file.string() +
                                "'\nunset LUMO_NO_HISTORY\nXDG_STATE_HOME='" +
                                folder.path().string() + "' exec '" + LUMO_CLI_PATH + "' \"$@\"\n";
    for (const std::string command : {"upload", "verify"}) {
        folder.write("f.hex", kFile);
        CliRig rig;
        rig.context.keep_history = true;  // each port's lumo-cli keeps it in the folder
        runInstead(rig, folder, changes);
        EXPECT_EQ(rig.run({command, "p1,p2", file.string(), "--json"}),
                  cli::exit_code::kUploadFailed)
            << rig.err.str();
        const nlohmann::json out = nlohmann::json::parse(rig.out.str(), nullptr, false);
        const nlohmann::json& runs = out[command == "upload" ? "uploads" : "checks"];
        ASSERT_EQ(runs.size(), 2u) << rig.out.str();
        for (const nlohmann::json& run : runs) {
            EXPECT_EQ(run["exit_status"], cli::exit_code::kUsage) << run;
            EXPECT_TRUE(run["result"].is_null()) << run;
            EXPECT_EQ(run["messages"],
                      nlohmann::json::array({file.string() +
                                             " changed on disk after it was checked: nothing was "
                                             "sent to this controller; run the command again"}))
                << run;
        }
    }
    // Each port's upload refused is recorded as not started, none of the checks.
    std::ifstream recorded(history);
    std::vector<std::string> ports;
    for (std::string line; std::getline(recorded, line);) {
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        EXPECT_EQ(record["outcome"], "not started") << line;
        EXPECT_EQ(record["reason"], "changed on disk after it was checked") << line;
        ports.push_back(record["port"]);
    }
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (std::vector<std::string>{"p1", "p2"}));
}

// A port's lumo-cli that a signal ended failed, whatever it told before.
TEST(SeveralPortsTold, APortsLumoCliEndedByASignalFailed) {
    const std::pair<const char*, const char*> programs[] = {
        {"before it told a result", "#!/bin/sh\nkill -SEGV $$\n"},
        {"after it told its upload finished",
         "#!/bin/sh\nprintf '{\"result\":{\"outcome\":\"finished\"}}\\n' >&3\nkill -SEGV $$\n"},
    };
    for (const auto& [what, text] : programs) {
        const TwoPorts crashed = uploadOnTwoPorts(text);
        EXPECT_EQ(crashed.status, cli::exit_code::kUploadFailed) << what;
        ASSERT_TRUE(crashed.out.is_object()) << what << ": " << crashed.err;
        for (const nlohmann::json& run : crashed.out["uploads"]) {
            EXPECT_EQ(run["exit_status"], cli::exit_code::kSignalBase + SIGSEGV) << what;
        }
    }
}

}  // namespace
}  // namespace lumo::test
