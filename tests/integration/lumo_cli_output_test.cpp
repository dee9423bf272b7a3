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

TEST_F(CliOutput, NamesThatAreNotUtf8AreShownEscapedAndTheWorkIsReported) {
    start();
    TempFolder folder;
    const std::string where = folder.path().string();
    const fs::path file = folder.path() / (std::string(kLatin1) + ".hex");
    fs::copy_file(kSampleV5, file);
    const fs::path port = folder.path() / ("port " + std::string(kLatin1));
    fs::create_symlink(sim->slavePath(), port);

    const RunResult upload =
        cli({"upload", port.string(), file.string(), "--json", "--keep-settings"}, {where});
    EXPECT_EQ(upload.status, 0) << upload.err;
    EXPECT_NE(upload.out.find("\"file\":\"" + where + "/caf\\\\xE9.hex\""), std::string::npos)
        << upload.out;
    EXPECT_NE(upload.out.find("\"settings_kept\":true"), std::string::npos) << upload.out;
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
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

}  // namespace
}  // namespace lumo::test
