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
    const std::filesystem::path program = folder.write("program.sh", program_text);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    CliRig rig;
    rig.context.program_path = program.string();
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
