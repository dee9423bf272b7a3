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

TEST_F(CliOutput, AReaderThatGoesAwayNeverStopsAnUpload) {
    const Block customer{3, 4, 1, 0x14, 12, 1, 2, 3, 4, 5, 6, 7};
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
        options.settings = customer;
        options.max_packet = c.max_packet;
        start(options);
        TempFolder folder;
        ChildProcess child(LUMO_CLI_PATH,
                           {"upload", sim->slaveName(), kSampleV5, "--keep-settings"},
                           {folder.path()});
        if (c.close_errors) {
            child.closeErrors();
        } else {
            EXPECT_EQ(child.readLine().rfind("Settings saved to ", 0), 0u) << c.what;
            child.closeOutput();
        }
        EXPECT_EQ(child.wait(), 6) << c.what << ": " << child.err;
        EXPECT_EQ(child.err, c.err) << c.what;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 1u) << c.what;
        Block kept = customer;
        kept[0] = 5;  // the new file's software version
        EXPECT_EQ(settings(), kept) << c.what << ": the settings written back all the same";
    }
}

TEST_F(CliOutput, OutputThatCannotBeWrittenIsAnError) {
    start();
    const std::vector<std::string> cases[] = {
        {"get", "PORT"},
        {"info", "PORT", "--json"},
        {"upload", "--dry-run", kSampleV5},
        {"--version"},
    };
    for (const auto& args : cases) {
        const RunResult r = cli(args, {.out_file = "/dev/full"});
        EXPECT_EQ(r.status, 6) << args[0];
        EXPECT_EQ(r.err,
                  "lumo-cli: the output is incomplete: writing to standard output failed: No space "
                  "left on device\n")
            << args[0];
    }
}

}  // namespace
}  // namespace lumo::test
