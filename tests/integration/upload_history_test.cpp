// The history of uploads as each surface leaves it, lumo-cli run as a
// program and the window on the real POSIX line, both against the simulated
// controller; and 'lumo-cli history', which shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/cli_fixture.h"
#include "support/line_window.h"
#include "update/sha256.h"
#include "update/upload_history.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace main_ids;

// Runs real uploads and compares the record each leaves with what is known from outside: the
// file's bytes on disk and the simulator's own settings. expectRecord holds the part both surfaces
// must agree on, so their tests add just the tool and a few fields of their own. The command-line
// tests read the records back from historyFile(), which grows over the runs of one test, while the
// window tests take theirs from the window's history object in memory. The tests of 'lumo-cli
// history' go the other way: they write a history first, after making its folder, and compare the
// printed text.
const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
const std::string kSampleV6 = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
// Looked for in lumo-cli's output and in the window's status line alike, so the wording is shared
// by both surfaces.
constexpr const char* kFinished = "Upload finished, device was restarted and reconnected";

// Reads in binary, so that size and hash are those of the bytes on disk. A file that cannot be
// opened gives an empty text and no error: the callers notice it by the number of records.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// sample_v5.hex with the checksum of its second line wrong.
fs::path damagedFile(const TempFolder& folder) {
    // The line's bytes before the checksum are 04 00 00 00 00 EF 08 F0, which add up to 0x1EB. The
    // checksum is the two's complement of the low byte EB, so 15 is right and 16 is off by one.
    std::string text = readText(kSampleV5);
    const std::string line = ":0400000000EF08F015";
    // The sample must hold this very line: otherwise find gives npos and replace throws, which
    // fails the test instead of letting it run on an undamaged file.
    text.replace(text.find(line), line.size(), ":0400000000EF08F016");
    return folder.write("damaged.hex", text);
}

// Every line of the history, parsed: a line that is no JSON object fails.
std::vector<Json> records(const std::string& text) {
    std::vector<Json> parsed;
    std::istringstream lines(text);
    // The newline at the end of the text starts no further line, but an empty line in the middle
    // is parsed too and fails as no object.
    for (std::string line; std::getline(lines, line);) {
        // The last argument turns exceptions off: a torn line becomes a discarded value, which is
        // no object, and the check below shows its text.
        parsed.push_back(Json::parse(line, nullptr, false));
        EXPECT_TRUE(parsed.back().is_object()) << "[" << line << "]";
    }
    return parsed;
}

std::string hexOf(const std::array<std::uint8_t, 12>& block) {
    std::string hex;
    // Two digits and the closing null need three of the four chars.
    char pair[4];
    for (const std::uint8_t byte : block) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        // The space goes before every byte but the first, so {0x06, 0x02, ...} begins "06 02" and
        // twelve bytes make 35 characters with no space at the end.
        hex += (hex.empty() ? "" : " ") + std::string(pair);
    }
    return hex;
}

// What an upload's record must say besides the tool.
struct Expected {
    std::string port;
    fs::path file;
    std::string outcome;
    std::string reason;  // found in the reason; empty: the reason is null
    Json cause;          // the same code from either tool
    // The settings the controller held before, where it answered: its
    // identity and settings are then known.
    std::optional<std::array<std::uint8_t, 12>> before;
    // Null, like settings_after, where the controller was not read again after the upload; else
    // the first settings byte as a number, while settings_after is all twelve as hex text.
    Json software_after;
    Json settings_after;
};

// Checks one record against the file and the controller's values; what names the case in each
// failure printed from here. It works only for a simulator with its default identity, as
// bootloader and device ID are fixed below.
void expectRecord(const Json& r, const Expected& e, const std::string& what) {
    SCOPED_TRACE(what);
    // regex_match takes the whole text: UTC to the second, as in 2024-05-02T08:30:00Z, with no
    // fraction and no other offset.
    EXPECT_TRUE(
        std::regex_match(r.value("time", ""), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << r["time"];
    EXPECT_EQ(r["port"], e.port);
    // The record holds the file's name without its folder, so the expected path is cut down to its
    // last part.
    EXPECT_EQ(r["file"], e.file.filename().string());
    const std::string bytes = readText(e.file);
    // Size and hash are worked out afresh from the file, so a changed sample needs no change here.
    EXPECT_EQ(r["file_size"], bytes.size());
    EXPECT_EQ(r["file_sha256"], sha256Hex(bytes));
    EXPECT_EQ(r["outcome"], e.outcome);
    EXPECT_EQ(r["cause"], e.cause);
    if (e.reason.empty()) {
        EXPECT_TRUE(r["reason"].is_null()) << r["reason"];
    } else {
        EXPECT_NE(r.value("reason", "").find(e.reason), std::string::npos) << r["reason"];
    }
    // These four fields are known together or null together: they come from the controller's
    // answer before the upload. The software version is the first settings byte, so settings that
    // begin 5, 4 give the number 5 here and the text "05 04 ..." in settings_before.
    EXPECT_EQ(r["bootloader"], e.before ? Json("0102") : Json());
    EXPECT_EQ(r["device_id"], e.before ? Json("0A55") : Json());
    EXPECT_EQ(r["software_before"], e.before ? Json((*e.before)[0]) : Json());
    EXPECT_EQ(r["settings_before"], e.before ? Json(hexOf(*e.before)) : Json());
    EXPECT_EQ(r["software_after"], e.software_after);
    EXPECT_EQ(r["settings_after"], e.settings_after);
    EXPECT_TRUE(r["state"].is_string()) << r["state"];
}

using CliHistory = CliTest;

// Runs the cases one after another into the same history, so each must add one line behind those
// already there. The cases differ in how far the upload gets, which decides the fields that are
// null.
TEST_F(CliHistory, EveryUploadLeavesItsLine) {
    TempFolder folder;
    const fs::path damaged = damagedFile(folder);
    struct Case {
        const char* what;
        std::function<void(sim::ControllerOptions&)> arrange;
        std::vector<std::string> options;
        fs::path file;
        int status;
        const char* outcome;
        const char* reason;
        Json cause;
        // Whether the controller answered before the upload ended. A refused file ends the run
        // earlier, so its record knows no identity and no settings.
        bool controller;
        // Whether the controller was read again after its restart, which fills the two fields for
        // afterwards.
        bool reconnected;
    };
    const Case cases[] = {
        {"finished", [](auto&) {}, {}, kSampleV6, 0, "finished", "", nullptr, true, true},
        // The settings after are the customer's, written back and read again.
        {"finished keeping the settings",
         [](auto& o) { o.settings = {5, 4, 1, 0x12, 10, 0, 0, 0, 0, 0, 0, 7}; },
         {"--keep-settings"},
         kSampleV6,
         0,
         "finished",
         "",
         nullptr,
         true,
         true},
        {"a file refused",
         [](auto&) {},
         {},
         damaged,
         2,
         "not started",
         "line 2",
         "file-refused",
         false,
         false},
        {"the controller falling silent",
         [](auto& o) { o.faults.silent_after_packets = 2; },
         {},
         kSampleV6,
         5,
         "stopped",
         "Upload stopped: the controller stopped answering",
         "controller-silent",
         true,
         false},
    };
    // The whole output, "lumo-cli", a space, the version and a newline, is rebuilt below from each
    // record's tool_version.
    const std::string version = cli({"--version"}).out;
    std::size_t count = 0;
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        c.arrange(options);
        // Each case gets a simulator of its own, so neither a fault nor settings carry over from
        // the case before.
        start(options);
        std::vector<std::string> args = {"upload", "PORT", c.file.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = cli(args, {folder.path()});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        const std::vector<Json> all = records(readText(historyFile()));
        // The count goes up by one with each run: after the third case there must be three lines.
        // It is an assertion that ends the test, because all.back() needs at least one record.
        ASSERT_EQ(all.size(), ++count) << c.what;
        const Json& record = all.back();
        EXPECT_EQ(record["tool"], "lumo-cli");
        EXPECT_EQ("lumo-cli " + record.value("tool_version", "") + "\n", version);
        const auto before = c.controller ? std::optional(options.settings) : std::nullopt;
        // Both cases that reconnect load the v6 file, hence the 6. The settings afterwards are
        // asked of the simulator itself, so the record is held against what the controller really
        // has.
        expectRecord(
            record,
            {sim->slaveName(), c.file, c.outcome, c.reason, c.cause, before,
             c.reconnected ? Json(6) : Json(), c.reconnected ? Json(hexOf(settings())) : Json()},
            c.what);
    }
    struct stat status {};
    ASSERT_EQ(::stat(historyFile().c_str(), &status), 0);
    // The mask drops the bits for the kind of file, leaving the permissions alone to compare.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the customers' settings are the owner's alone";
    ASSERT_EQ(::stat(historyFile().parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(CliHistory, AFileRefusedUnreadLeavesItsLineByNameAlone) {
    start();
    TempFolder folder;
    const fs::path fifo = folder.path() / "fifo.hex";
    // A plain open of a FIFO for reading waits for a writer, and there is none here: the run can
    // end only if the file is refused for its kind.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path named_folder = folder.path() / "x.hex";
    fs::create_directory(named_folder);
    const fs::path huge = folder.write("huge.hex", "");
    // 17 << 20 is 17825792 bytes, one MiB over the limit of 16 MiB named in the reason.
    fs::resize_file(huge, (17u << 20));
    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "is not a regular file"},
        {named_folder, "is not a regular file"},
        {huge, "is larger than 16 MiB"},
    };
    std::size_t count = 0;
    for (const auto& [file, reason] : cases) {
        EXPECT_EQ(cli({"upload", "PORT", file.string()}).status, 2) << file;
        // A dry run is refused with the same status but adds nothing, so the count below rises by
        // one for the two runs together.
        EXPECT_EQ(cli({"upload", "--dry-run", file.string()}).status, 2) << "no line: no upload";
        const std::vector<Json> all = records(readText(historyFile()));
        ASSERT_EQ(all.size(), ++count) << file;
        const Json& record = all.back();
        EXPECT_EQ(record["file"], file.filename().string());
        // The content was not read, so there is neither a size nor a hash to record, even for the
        // large file whose size the system knows.
        EXPECT_TRUE(record["file_size"].is_null()) << record;
        EXPECT_TRUE(record["file_sha256"].is_null()) << record;
        EXPECT_EQ(record["outcome"], "not started");
        // The reason names the file by its whole path, while the field "file" above has the name
        // alone.
        EXPECT_EQ(record["reason"], file.string() + " " + reason + ", not an update file");
    }
    // Counted over all the cases: a file refused before reading must not cause any traffic to the
    // controller.
    EXPECT_EQ(packets(), 0u);
}

TEST_F(CliHistory, AHistoryThatCannotBeWrittenNeverStopsTheUpload) {
    TempFolder folder;
    // A plain file in the place of the state folder: nothing can be made below it, which the
    // system reports as "Not a directory".
    const fs::path plain = folder.write("plain", "");
    struct Case {
        std::string state_home;
        std::vector<std::string> args;
        std::string why;
    };
    const Case cases[] = {
        {plain.string(), {}, "Not a directory"},
        // The folder that could not be made says why.
        {"/proc", {"--json"}, "cannot make /proc/lumo-config: No such file or directory"},
        {"/dev/pts", {}, "cannot make /dev/pts/lumo-config: Operation not permitted"},
    };
    for (const Case& c : cases) {
        // A new simulator for each case, so that the one restart counted below belongs to this
        // upload.
        start();
        std::vector<std::string> args = {"upload", "PORT", kSampleV5};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = cli(args, {.environment = {"XDG_STATE_HOME=" + c.state_home}});
        // The status speaks for the upload alone: a history that was not kept is told on stderr
        // and does not change it.
        EXPECT_EQ(r.status, 0) << c.state_home << ": " << r.err;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 1u);
        // The customer's settings cannot be kept between runs there either:
        // said, and the upload goes on and writes them back.
        EXPECT_NE(r.err.find("lumo-cli: the customer's settings cannot be kept between runs ("),
                  std::string::npos)
            << r.err;
        // The newlines on both sides pin the message down as a line of its own, complete to its
        // end and after an earlier message.
        EXPECT_NE(r.err.find("\nlumo-cli: the history was not kept: cannot write " + c.state_home +
                             "/lumo-config/history.jsonl: " + c.why + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find(kFinished), std::string::npos) << r.out;
    }
}

TEST_F(CliHistory, TheOptionOrTheVariableKeepsARunOutOfIt) {
    TempFolder folder;
    const std::string damaged = damagedFile(folder).string();
    struct Case {
        std::vector<std::string> args;
        std::string variable;
        bool kept;
    };
    // Just the option and the value 1 turn the history off. A variable set to 0 or to nothing
    // leaves it on, so its mere presence does not count.
    const Case cases[] = {
        {{"--no-history"}, "", false},
        {{}, "1", false},
        {{}, "0", true},
        {{}, "", true},
    };
    for (const Case& c : cases) {
        // Removed before each run, so that the file's existence afterwards tells about this run
        // and not an earlier one.
        fs::remove(historyFile());
        // No controller is started: the damaged file is refused before the port matters, and a
        // refused upload is still one that leaves a record.
        std::vector<std::string> args = {"upload", "ttyUSB9", damaged};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = cli(args, {.environment = {"LUMO_NO_HISTORY=" + c.variable}});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(fs::exists(historyFile()), c.kept) << c.args.size() << " " << c.variable;
    }
}

// Three uploads of two controllers, a damaged line and an empty one.
std::string historyOfTwoControllers() {
    // One entry is reused for all the lines, so a field that differs between them must be set anew
    // in each turn. The text comes out as five lines: finished, stopped, the damaged one, the
    // empty one, finished.
    HistoryEntry entry;
    entry.tool = "lumo-cli";
    entry.tool_version = "1.2";
    entry.port = "ttyUSB0";
    entry.bootloader = "0102";
    // The first byte is the software version, 5 before and 6 after, shown in the table as "05 ->
    // 06". The 25 appears as 19 in the hex text.
    entry.settings_before = SettingsBlock{5, 2, 3, 0x21, 25, {}};
    entry.settings_after = SettingsBlock{6, 2, 3, 0x21, 25, {}};
    entry.file = uploadedFile("lumo_v6.hex", "abc");
    std::string text;
    for (const auto& [time, device, outcome] :
         {std::tuple{"2024-05-02T08:30:00Z", "0A55", HistoryOutcome::Finished},
          std::tuple{"2024-05-02T09:00:00Z", "0A56", HistoryOutcome::Stopped},
          std::tuple{"2024-05-03T10:15:00Z", "0A55", HistoryOutcome::Finished}}) {
        entry.time = time;
        entry.device_id = device;
        entry.outcome = outcome;
        // Set in both cases, or the third upload would carry the reason of the second.
        entry.reason = outcome == HistoryOutcome::Stopped ? "interrupted by signal 2" : "";
        text += historyLine(entry);
        if (outcome == HistoryOutcome::Stopped) {
            text += "{\"time\": \"2024-05-02T09:10:00Z\", \"tool\": \"lum\n\n";  // cut short
        }
    }
    return text;
}

// The most memory lumo-cli took to show the history, in KiB.
long peakMemoryOfHistory(const std::vector<std::string>& environment) {
    // argv points into these strings, so the vector must neither grow nor go away before the
    // program is spawned.
    std::vector<std::string> words = {LUMO_CLI_PATH, "history"};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // A copy, because the spawn call wants pointers to non-const text. The child gets these
    // variables and none of the test's own.
    std::vector<std::string> own_environment = environment;
    std::vector<char*> envp;
    for (std::string& entry : own_environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output is thrown away, so the child does not have to wait for a reader.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Filled by wait4 for this one child. A figure taken over all children would keep the largest
    // so far and hide the difference between two runs.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    EXPECT_EQ(status, 0);
    // Linux gives this in KiB, the unit in which the caller compares.
    return usage.ru_maxrss;
}

TEST_F(CliHistory, ALongHistoryIsShownInTheMemoryOfAShortOne) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: no measure here";
#endif
    // lumo-cli has not run yet in this test, and opening a stream makes no folders.
    fs::create_directories(historyFile().parent_path());
    // The first line with its newline, hence the + 1: it is whole and undamaged, so it can be
    // repeated as often as needed.
    const std::string line =
        historyOfTwoControllers().substr(0, historyOfTwoControllers().find('\n') + 1);
    const auto peakWith = [&](std::size_t lines) {
        std::ofstream file(historyFile(), std::ios::trunc);
        for (std::size_t i = 0; i < lines; ++i) {
            file << line;
        }
        // Closed before the program starts, or the last lines could still be in the stream's
        // buffer and missing from the measure.
        file.close();
        return peakMemoryOfHistory({"XDG_STATE_HOME=" + state.path().string()});
    };
    const long short_history = peakWith(100);
    const long long_history = peakWith(40000);  // some 16 MB
    // Comparing two runs takes out what the program needs for itself. The limit is 4 MiB, while
    // keeping the long file's 16 MB in memory would go well past it.
    EXPECT_LT(long_history - short_history, 4096) << "KiB more for 400 times the lines";
}

// history | head -1: the reader took what it wanted; nothing else was lost.
TEST_F(CliHistory, AReaderThatGoesAwayEndsTheHistoryQuietly) {
    fs::create_directories(historyFile().parent_path());
    const std::string line =
        historyOfTwoControllers().substr(0, historyOfTwoControllers().find('\n') + 1);
    {
        // The inner block closes the stream, so the file is complete before the first child reads
        // it.
        std::ofstream file(historyFile(), std::ios::trunc);
        for (int i = 0; i < 5000; ++i) {  // far more than a pipe holds
            file << line;
        }
    }
    // The repeated line is of device 0A55, so the filter lets all of them through, and the
    // filtered output is just as much too long for the pipe.
    const std::vector<std::string> cases[] = {{"history"}, {"history", "--device", "0a55"}};
    for (const auto& args : cases) {
        ChildProcess child(LUMO_CLI_PATH, args, own());
        // Reading the heading first makes sure that the program is already writing when its reader
        // goes away.
        EXPECT_EQ(child.readLine().rfind("Time (UTC)", 0), 0u) << args.size();
        child.closeOutput();
        // With the reader gone, a write fails with EPIPE or raises SIGPIPE. Neither may show: the
        // program has to end by itself with status 0 and say nothing.
        EXPECT_EQ(child.wait(), 0) << child.err;
        EXPECT_EQ(child.err, "") << args.size();
    }
}

TEST_F(CliHistory, ShowsTheHistoryAsATableOrJsonSkippingDamagedLines) {
    fs::create_directories(historyFile().parent_path());
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before lumo-cli reads it.
    std::ofstream(historyFile()) << historyOfTwoControllers();
    const std::string note = "lumo-cli: line 3 of the history is damaged: skipped\n";

    const RunResult table = cli({"history"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, note);
    EXPECT_EQ(table.out,
              "Time (UTC)            Tool      Port     Device  Software  File         Outcome\n"
              "2024-05-02T08:30:00Z  lumo-cli  ttyUSB0  0A55    05 -> 06  lumo_v6.hex  finished\n"
              "2024-05-02T09:00:00Z  lumo-cli  ttyUSB0  0A56    05 -> 06  lumo_v6.hex  stopped: "
              "interrupted by signal 2\n"
              "2024-05-03T10:15:00Z  lumo-cli  ttyUSB0  0A55    05 -> 06  lumo_v6.hex  finished\n");

    // The device is given in small letters and must still match 0A55. The damaged line is reported
    // here as well, since it cannot be told whose it was.
    const RunResult json = cli({"history", "--json", "--device", "0a55"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, note);
    const Json shown = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(shown.contains("history")) << json.out;
    // Of the three readable records one is of 0A56, which leaves two, in the order of the file.
    ASSERT_EQ(shown["history"].size(), 2u) << json.out;
    EXPECT_EQ(shown["history"][0]["time"], "2024-05-02T08:30:00Z");
    EXPECT_EQ(shown["history"][1]["time"], "2024-05-03T10:15:00Z");
    EXPECT_EQ(shown["history"][1]["settings_after"], "06 02 03 21 19 00 00 00 00 00 00 00");

    const RunResult none = cli({"history", "--device=0A57"});
    EXPECT_EQ(none.out, "No upload of device 0A57 is recorded in " + historyFile().string() + "\n");
    // A history that does not exist counts as an empty one: status 0 and an empty list, no error.
    fs::remove(historyFile());
    const RunResult empty = cli({"history", "--json"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "{\"history\":[]}\n");
    // An option without its value and a word that belongs to no option are both usage errors.
    EXPECT_EQ(cli({"history", "--device"}).status, 2);
    EXPECT_EQ(cli({"history", "ttyUSB0"}).status, 2);
}

// A file's name in any script keeps the columns after it in line: a name
// is as wide as a terminal shows it, a CJK character two columns.
TEST_F(CliHistory, TheTableLinesUpNamesByTheColumnsTheyTake) {
    // The settings stay unset, so the Software column shows "-".
    HistoryEntry entry;
    entry.tool = "lumo-cli";
    entry.port = "ttyUSB0";
    entry.device_id = "0A55";
    entry.outcome = HistoryOutcome::Finished;
    entry.time = "2024-05-02T08:30:00Z";
    std::string text;
    // The names take 11, 12 and 8 columns but 11, 20 and 10 bytes in UTF-8. The column is thus 12
    // wide with two spaces after it, and the last name is followed by 4 + 2 = 6 spaces; counting
    // bytes or characters would shift the outcome.
    for (const char* name : {"lumo_v6.hex", "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex",
                             "\u56fa\u4ef6.hex"}) {
        entry.file = uploadedFile(name, "abc");
        text += historyLine(entry);
    }
    fs::create_directories(historyFile().parent_path());
    std::ofstream(historyFile()) << text;
    const RunResult table = cli({"history"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "Time (UTC)            Tool      Port     Device  Software  File          Outcome\n"
              "2024-05-02T08:30:00Z  lumo-cli  ttyUSB0  0A55    -         lumo_v6.hex   finished\n"
              "2024-05-02T08:30:00Z  lumo-cli  ttyUSB0  0A55    -         "
              "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430.hex  finished\n"
              "2024-05-02T08:30:00Z  lumo-cli  ttyUSB0  0A55    -         \u56fa\u4ef6.hex      "
              "finished\n");
}

TEST_F(CliHistory, AHistoryThatCannotBeReadIsToldWithTheReason) {
    // Each entry puts something other than a regular file under the history's name: a folder, a
    // FIFO, and a link to itself. The reason for the link is the system's own text for too many
    // levels of links.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { fs::create_directories(historyFile()); }, "not a regular file"},
        // Opened, a FIFO would wait for a writer that never comes.
        {[&] { ASSERT_EQ(::mkfifo(historyFile().c_str(), 0600), 0); }, "not a regular file"},
        {[&] { fs::create_symlink(historyFile(), historyFile()); },
         std::make_error_code(std::errc::too_many_symbolic_link_levels).message()},
    };
    for (const auto& [arrange, reason] : cases) {
        // Clears what the case before left under the same name; otherwise mkfifo or the link would
        // fail because the name is taken.
        fs::remove_all(historyFile().parent_path());
        fs::create_directories(historyFile().parent_path());
        arrange();
        const RunResult r = cli({"history"});
        EXPECT_EQ(r.status, 2) << reason;
        EXPECT_EQ(r.out, "") << reason;
        EXPECT_EQ(r.err, "lumo-cli: cannot read the history " + historyFile().string() + ": " +
                             reason + "\n");
    }
}

TEST_F(CliHistory, TwoProgramsAppendingAtOnceNeverMixTheirLines) {
    // Refused files are recorded without a controller: many appends, fast,
    // each line long enough to be torn if it went out in pieces.
    TempFolder folder;
    // The name is 204 characters long, still within the usual limit of 255 for a file name.
    const std::string file = folder.write(std::string(200, 'f') + ".hex", "not hex\n").string();
    constexpr int kEach = 150;
    // bash takes the words after the script as $0 and $1, here the program and the file. The first
    // loop runs in the background beside the second, and wait holds the shell until both are done:
    // 300 runs in all.
    const RunResult both =
        runProgram("/bin/bash",
                   {"-c",
                    "for i in $(seq " + std::to_string(kEach) +
                        "); do \"$0\" upload port-a \"$1\"; done & "
                        "for i in $(seq " +
                        std::to_string(kEach) + "); do \"$0\" upload port-b \"$1\"; done; wait",
                    LUMO_CLI_PATH, file},
                   own());
    // This is the status of wait, not of the uploads, which end with an error because their file
    // is refused.
    ASSERT_EQ(both.status, 0);
    const std::vector<Json> all = records(readText(historyFile()));
    // A lost line lowers the number and a torn one fails in records. The counts for each port then
    // show that neither loop lost any.
    ASSERT_EQ(all.size(), 2u * kEach);
    const auto from = [&](const char* port) {
        return std::count_if(all.begin(), all.end(),
                             [&](const Json& r) { return r["port"] == port; });
    };
    EXPECT_EQ(from("port-a"), kEach);
    EXPECT_EQ(from("port-b"), kEach);
}

// The window: each Load's record, with the port, the controller and the file.
TEST(WindowHistory, EveryLoadLeavesItsRecord) {
    // Unlike lumo-cli, the window is connected before the file is loaded. So the controller's
    // identity and settings are expected in each record, even in that of a refused file, and the
    // cases need no flag for it.
    TempFolder folder;
    const fs::path damaged = damagedFile(folder);
    struct Case {
        const char* what;
        std::function<void(sim::ControllerOptions&)> arrange;
        fs::path file;
        const char* outcome;
        const char* reason;
        Json cause;
        bool reconnected;
        std::string status;
    };
    const Case cases[] = {
        {"finished", [](auto&) {}, kSampleV6, "finished", "", nullptr, true, kFinished},
        {"a file refused", [](auto&) {}, damaged, "not started", "line 2", "file-refused", false,
         "Not started: line 2 is damaged"},
        {"the controller falling silent", [](auto& o) { o.faults.silent_after_packets = 1; },
         kSampleV5, "stopped", "Upload stopped: the controller stopped answering",
         "controller-silent", false, "Error: no answer from the controller; firmware incomplete"},
    };
    for (const Case& c : cases) {
        sim::ControllerOptions options;
        c.arrange(options);
        sim::SimulatedController controller(options);
        ASSERT_TRUE(controller.ok()) << controller.error();
        LineWindow w(controller.slaveName(), {{c.file.filename().string(), c.file}});
        ASSERT_TRUE(w.connect());
        w.load();
        EXPECT_EQ(w.dialog.text(kStatusLine), c.status) << c.what;
        // The window is new in each case, so its history holds this one load and no more.
        ASSERT_EQ(w.history.lines.size(), 1u) << c.what;
        const Json record = Json::parse(w.history.lines[0], nullptr, false);
        EXPECT_EQ(record["tool"], "lumo_config");
        EXPECT_EQ(record["tool_version"], "test");
        // Asked of the simulator after the load; used only where the window reconnected, else the
        // fields must be null.
        const auto after = controller.withModel([](auto& m) { return m.settings(); });
        expectRecord(
            record,
            {controller.slaveName(), c.file, c.outcome, c.reason, c.cause, options.settings,
             c.reconnected ? Json(after[0]) : Json(), c.reconnected ? Json(hexOf(after)) : Json()},
            c.what);
        // The recorded state is the status line's whole text, found in its tooltip, not the short
        // text checked above.
        EXPECT_EQ(record["state"], w.dialog.toolTip(kStatusLine)) << c.what;
    }
}

TEST(WindowHistory, AHistoryThatCannotBeWrittenIsToldInTheStatusLinesWholeText) {
    sim::SimulatedController controller({});
    ASSERT_TRUE(controller.ok()) << controller.error();
    LineWindow w(controller.slaveName(), {{"sample_v5.hex", kSampleV5}});
    const std::string error =
        "cannot write /home/ann/.local/state/lumo-config/history.jsonl: Read-only file system";
    // Set before the load, so that it is the record of this upload that fails.
    w.history.error = error;
    ASSERT_TRUE(w.connect());
    w.load();
    // One restart shows that the upload went through to its end in spite of the history.
    EXPECT_EQ(controller.withModel([](auto& m) { return m.restarts(); }), 1u);
    EXPECT_EQ(w.dialog.text(kStatusLine), kFinished) << "the short text stays as it is";
    const std::string whole = std::string(kFinished) +
                              "; the customer's settings (fobs, remote clicks, speed limit) were "
                              "kept. The history was not kept: " +
                              error;
    EXPECT_EQ(w.dialog.toolTip(kStatusLine), whole);
    // The same text must also go to the diagnostics, as one line with its newline.
    EXPECT_NE(
        std::find(w.diagnostics.debug_lines.begin(), w.diagnostics.debug_lines.end(), whole + "\n"),
        w.diagnostics.debug_lines.end());
}

}  // namespace
}  // namespace lumo::test
