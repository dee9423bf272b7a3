// What guards an upload from outside: inputs that are files and not devices,
// a port that one lumo-cli holds for its whole run, Ctrl-C and SIGTERM that
// stop an upload between two packets, a slow erase awaited, and new files
// that two processes cannot both create.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "os/posix/new_file.h"
#include "os/posix/port_reservation.h"
#include "support/cli_fixture.h"
#include "support/temp_folder.h"
#include "update/update_catalogue.h"

namespace lumo::test {
namespace {

using Guards = CliTest;

// Most of the upload tests here send this file; the ones that must be caught halfway send kTable.
const std::string kSampleV5 = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";
// Uploaded record by record by the two signal tests, which need an upload still running when the
// signal arrives.
const std::string kTable = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";

// A folder with a FIFO, a link to it and a sparse file of 17 MiB, all named *.hex.
struct NoFiles {
    // A constructor cannot use ASSERT_EQ, which returns from its function with a value of type
    // void, so a mkfifo that fails is noted by EXPECT_EQ and the rest is still set up.
    NoFiles() {
        fifo = folder.path() / "fifo.hex";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        link = folder.path() / "link.hex";
        std::filesystem::create_symlink(fifo, link);
        huge = folder.path() / "huge.hex";
        // Opening the stream makes an empty file, because resize_file changes the size of an
        // existing file and does not create one.
        std::ofstream(huge).close();
        // (16 << 20) + 1 is 16,777,217 bytes, one more than 16 MiB, so the file sits just past the
        // limit. It grows without data being written, which keeps the test quick.
        std::filesystem::resize_file(huge, (16u << 20) + 1);
    }
    TempFolder folder;
    std::filesystem::path fifo;
    std::filesystem::path link;
    std::filesystem::path huge;
};

// Opening a FIFO for reading without O_NONBLOCK waits until a writer comes, and here none does. A
// loader that opened fifo.hex or link.hex in that way would hang the test instead of failing it.
TEST(InputFiles, TheCatalogueSkipsWhatIsNoRegularFileWithoutWaitingOnIt) {
    NoFiles inputs;
    // The smallest real content: one record with a single data byte 07 at address 0000, then the
    // end record. Its checksum brings the sum of the bytes to zero: 01 + 00 + 00 + 00 + 07 = 08,
    // and 08 + F8 = 100 in hex, whose low byte is 00.
    inputs.folder.write("good.hex", ":0100000007F8\n:00000001FF\n");
    std::vector<std::string> accepted;
    for (const FoundFile& found : FolderUpdateFiles(inputs.folder.path()).find()) {
        // A name may be found and still be refused here, so the test judges the finding and the
        // loading together: what remains after both must be good.hex alone.
        if (loadUpdateFile(found.path)) {
            accepted.push_back(found.name);
        }
    }
    EXPECT_EQ(accepted, std::vector<std::string>{"good.hex"});
}

// Both forms of the upload must give the same words, as the file is judged the same way whether a
// port is named or not. The error stream is compared whole, so a second line or a changed ending
// fails too.
TEST_F(Guards, UploadAndDryRunRefuseWhatIsNoRegularFileInOneLine) {
    start();
    NoFiles inputs;
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {inputs.fifo, "is not a regular file"},
        {inputs.link, "is not a regular file"},
        {inputs.huge, "is larger than 16 MiB"},
    };
    for (const auto& [path, reason] : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"upload", "PORT", path.string()},
              std::vector<std::string>{"upload", "--dry-run", path.string()}}) {
            const RunResult r = cli(args);
            EXPECT_EQ(r.status, 2) << path;
            EXPECT_EQ(r.err, "lumo-cli: " + path.string() + " " + reason +
                                 ", not an update file; nothing was sent\n");
        }
    }
    // Three of the six runs named a real port. Their message says that nothing was sent, and the
    // simulator's own count has to agree.
    EXPECT_EQ(packets(), 0u);
}

// lumo-cli run by a user who may not read the files of the test: the user
// "nobody" where the tests run as root, whom no file mode stops.
RunResult asAnotherUser(std::vector<std::string> args) {
    if (::geteuid() != 0) {
        return runProgram(LUMO_CLI_PATH, args);
    }
    // setpriv reads its own options first, then takes the next word as the program to run. The
    // list therefore becomes three options, lumo-cli's path and then the caller's arguments.
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", LUMO_CLI_PATH});
    return runProgram("/usr/bin/setpriv", args);
}

TEST_F(Guards, AFileThatMayNotBeReadIsRefusedWithTheSystemsReason) {
    TempFolder folder;
    // The other user has to be able to pass through this folder. Without that the first and the
    // third case would be refused because of the folder and not because of the file's own mode.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    // Copies the sample under the given name, making the folders on the way, and takes away its
    // permissions last, since the copy has to be written first. The content of customer.json is no
    // backup, which does not matter: it must be refused before it is read.
    const auto file = [&](const std::string& name) {
        const std::filesystem::path path = folder.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(kSampleV5, path);
        std::filesystem::permissions(path, std::filesystem::perms::none);
        return path.string();
    };
    const std::string unreadable = file("fw.hex");
    const std::string backup = file("customer.json");
    const std::string closed_folder = file("closed/fw.hex");
    // Closed after the file was put into it. For this case not even the file's kind can be found
    // out, and the message must still give the missing permission as the reason, not a missing
    // file.
    std::filesystem::permissions(folder.path() / "closed", std::filesystem::perms::none);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The restore names /dev/null as its port, which is no controller. That the answer speaks of
    // the backup shows that the file is judged before the port.
    const Case cases[] = {
        {{"upload", "--dry-run", unreadable},
         "cannot read " + unreadable + ": Permission denied; nothing was sent"},
        {{"upload", "--dry-run", closed_folder},
         "cannot read " + closed_folder + ": Permission denied; nothing was sent"},
        {{"restore", "/dev/null", backup},
         "cannot read " + backup + ": Permission denied; nothing was written"},
    };
    for (const Case& c : cases) {
        const RunResult r = asAnotherUser(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, "lumo-cli: " + c.err + "\n");
    }
    // Without this a user other than root could no longer list or empty the folder. The checks
    // above are EXPECT and not ASSERT, so a failed one does not return before this line is
    // reached.
    std::filesystem::permissions(folder.path() / "closed", std::filesystem::perms::owner_all);
}

TEST(InputFiles, AFileThatIsNoUpdateFileIsToldByTheLineAndTheByteAtFault) {
    TempFolder folder;
    std::ifstream in(kSampleV5, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t lines = static_cast<std::size_t>(std::count(good.begin(), good.end(), '\n'));
    const std::string end_line = "line " + std::to_string(lines);
    const std::string after_end = "line " + std::to_string(lines + 1);
    // Cuts off the last 12 characters, a colon, ten digits and a line feed, so that a case can put
    // its own ending there. This holds as long as the sample ends with exactly that record and a
    // plain line feed.
    const std::string without_end =
        good.substr(0, good.size() - std::string(":00000001FF\n").size());
    // The zero byte is added as std::string(1, '\0') because a literal "\0" would be read as an
    // empty C string and add nothing. The last case has a correct end record but no record before
    // it.
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF" + good,
         "line 1 begins with a UTF-8 byte order mark (EF BB BF): save the file without one"},
        {good + "\n", after_end + " is empty: an update file holds no blank line"},
        {good + std::string(1, '\0'), after_end + " begins with the byte 0x00, not with ':'"},
        {without_end + ":00000001FF \n",
         end_line + " holds bytes after the end record :00000001FF"},
        {without_end + ":00000001FF\r\r\n",
         end_line + " holds bytes after the end record :00000001FF"},
        {":00000001FF\n", "it does not end with the end record :00000001FF after its records"},
    };
    for (const auto& [text, reason] : cases) {
        const std::string file = folder.write("fw.hex", text).string();
        const RunResult r = runProgram(LUMO_CLI_PATH, {"upload", "--dry-run", file});
        EXPECT_EQ(r.status, 2) << reason;
        EXPECT_EQ(r.err, "lumo-cli: " + file + " is not an update file: " + reason +
                             " (see 'lumo-cli --help')\n");
    }
}

// Links are followed, and the file at the end of the chain decides. Each kind of target is tried
// for both commands that read a file, upload and restore, while the message must name the link as
// the user typed it.
TEST_F(Guards, AFileThroughALinkIsJudgedByWhatTheLinkReaches) {
    start();
    TempFolder folder;
    const auto path = [&](const std::string& name) { return (folder.path() / name).string(); };
    ASSERT_EQ(cli({"backup", "PORT", path("customer.json")}).status, 0);
    std::filesystem::copy_file(kSampleV5, path("firmware.hex"));
    // Made without an extension, as the links have it: the same FIFO serves the .hex and the .json
    // round.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string link;     // made in the folder, with the file's extension
        std::string reached;  // where it leads: FILE the update file or backup, LINK the first link
        int status;
        const char* said;  // after the link's name
    };
    // The link to the file has to stay first, since the second case leads to it through cases[0].
    const Case cases[] = {
        {"to the file", "FILE", 0, ""},
        {"to a link to the file", "LINK", 0, ""},
        {"to a FIFO", "fifo", 2, " is not a regular file"},
        {"to a device", "/dev/null", 2, " is not a regular file"},
        {"to nothing", "gone", 2, " is not found"},
    };
    for (const std::string extension : {".hex", ".json"}) {
        const bool update = extension == ".hex";
        for (const Case& c : cases) {
            const std::string link = path(c.link + extension);
            std::string reached = c.reached;
            if (reached == "FILE") {
                reached = update ? "firmware.hex" : "customer.json";
            } else if (reached == "LINK") {
                reached = cases[0].link + extension;
            }
            // A relative target is resolved from the folder that holds the link, so "fifo" and
            // "firmware.hex" mean the files made above. Nothing is called "gone", and symlink
            // makes a link to it all the same.
            std::filesystem::create_symlink(reached, link);
            const RunResult r =
                update ? cli({"upload", "--dry-run", link}) : cli({"restore", "PORT", link});
            EXPECT_EQ(r.status, c.status) << c.link << extension << ": " << r.err;
            if (c.status != 0) {
                // rfind with position 0 tests for a beginning. It stops after ", not a", which
                // fits both endings, "not an update file" and "not a backup".
                EXPECT_EQ(r.err.rfind("lumo-cli: " + link + c.said + ", not a", 0), 0u)
                    << c.link << extension << ": " << r.err;
            }
        }
    }
    // Two restores succeed, through the link to the file and through the link to that link, and
    // each writes one packet. The backup and the dry runs add none, and neither do the refused
    // restores.
    EXPECT_EQ(packets(), 2u) << "only the restores through links to the backup write";
}

TEST_F(Guards, ASignalStopsTheUploadBetweenPacketsAndSaysWhatToDo) {
    // The statuses are those a shell reports for a program ended by a signal, 128 plus its number:
    // 128 + 2 = 130 for SIGINT, 128 + 15 = 143 for SIGTERM and 128 + 1 = 129 for SIGHUP. Here the
    // program exits with them itself, after it has stopped in good order.
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, status] : signals) {
        start();
        TempFolder folder;
        ChildProcess child(
            LUMO_CLI_PATH,
            {"upload", sim->slaveName(), kTable, "--record-by-record", "--keep-settings"},
            own({folder.path()}));
        // The first progress line shows that the upload is under way, so the signal cannot come
        // too early. An empty line means that the child has no more to say, and the check in the
        // loop then ends the test, which would otherwise read on without end.
        for (std::string line = child.readLine(); line.rfind("Progress: ", 0) != 0;
             line = child.readLine()) {
            ASSERT_FALSE(line.empty()) << "the upload ended before its progress showed";
        }
        child.signal(signal);
        EXPECT_EQ(child.wait(), status) << child.err;
        EXPECT_NE(child.err.find("lumo-cli: upload interrupted at record "), std::string::npos)
            << child.err;
        EXPECT_NE(child.err.find("the controller was not restarted and its firmware is "
                                 "incomplete: run the same upload again to repair it; the "
                                 "customer's settings are in lumo-settings-0A55-"),
                  std::string::npos)
            << child.err;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.restarts(); }), 0u);
        EXPECT_EQ(settings(), kInitial) << "nothing written back over an unfinished upload";
        // The two bounds together show a stop on the way: something had been sent, and fewer than
        // 512 packets.
        const unsigned sent = packets();
        EXPECT_GT(sent, 0u);
        EXPECT_LT(sent, 512u);
    }
}

// The first signal asks for a stop between packets; a second one must not have to wait for that.
// The pair of hang-ups is the exception and ends like a single one, with 128 + 1 = 129.
TEST_F(Guards, ASecondSignalEndsTheProgramAtOnceUnlessItIsAHangUp) {
    struct Case {
        int first;
        int second;
        int status;  // -1: ended by the signal, not by an exit
    };
    // A hang-up comes twice when the shell passes on the one it got.
    const Case cases[] = {{SIGINT, SIGINT, -1}, {SIGHUP, SIGINT, -1}, {SIGHUP, SIGHUP, 129}};
    for (const Case& c : cases) {
        start();
        TempFolder folder;
        // The settings file gets a fixed name here, so that the whole advice, with its restore
        // command, can be compared word for word.
        ChildProcess child(
            LUMO_CLI_PATH,
            {"upload", sim->slaveName(), kTable, "--record-by-record", "--keep-settings=kept.json"},
            own({folder.path()}));
        while (child.readLine().rfind("Progress: ", 0) != 0) {
        }
        // A silent controller keeps the packet in flight waiting for its reply.
        sim->withModel([](auto& m) { m.faults().silent = true; });
        child.signal(c.first);
        // A pause between the two, because a signal that is still pending is not queued a second
        // time: two SIGINT sent back to back could reach the program as one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        child.signal(c.second);
        EXPECT_EQ(child.wait(), c.status) << c.first << " " << c.second << ": " << child.err;
        // Ended at once, it still says what the controller may hold and how
        // to repair it, and the history keeps the run.
        const std::string port = sim->slaveName();
        const std::string told =
            "lumo-cli: upload ended at once by a second signal: the controller may be erased and "
            "its firmware incomplete\n"
            "lumo-cli: to repair it, run the same upload again: lumo-cli upload " +
            port + " " + kTable + " --record-by-record --keep-settings=kept.json" +
            "\nlumo-cli: once the upload has succeeded, write them back with: lumo-cli "
            "restore " +
            port + " kept.json\n";
        // Checks both ways at once: the advice must end the error stream where the program was
        // ended by the signal, and must be missing where it stopped in the ordinary way.
        EXPECT_EQ(child.err.ends_with(told), c.status == -1) << child.err;
        std::ifstream history(historyFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(history, line);) {
            lines.push_back(line);
        }
        // The history file is shared by the three rounds and gains a line in each. The loop runs
        // by reference, so &c - cases is the index of the case: 1 line after the first, 3 after
        // the last.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(&c - cases + 1)) << "a line a run";
        EXPECT_NE(lines.back().find("\"outcome\": \"stopped\""), std::string::npos) << lines.back();
        EXPECT_EQ(lines.back().find("ended at once by a second signal") != std::string::npos,
                  c.status == -1)
            << lines.back();
        // Ended at once or not, the port is open to others again.
        const int other = ::open(sim->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Starts at -1 so that an ioctl that fails cannot pass for "not exclusive". The flag
        // itself is asked for because a successful open proves little: root may open a terminal
        // that is marked exclusive.
        int exclusive = -1;
        EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << c.first << " " << c.second;
        ::close(other);
    }
}

// There are three possible ends, told apart by the settings: held is what the controller starts
// each round with, set is what "speed=5" makes of it, and kInitial is what the backup restores.
// The backup is therefore taken first, from the controller as start() sets it up.
TEST_F(Guards, ASignalBeforeAChangeStopsTheCommandAndOneDuringItWaitsForItsEnd) {
    start();
    TempFolder folder;
    const std::string backup = (folder.path() / "customer.json").string();
    ASSERT_EQ(cli({"backup", "PORT", backup}).status, 0);
    Block held = kInitial;
    held[4] = 10;  // 10 mph: what the controller holds when the command starts
    Block set = held;
    set[4] = 5;
    const std::string nothing = ": nothing was changed\n";
    struct Case {
        std::vector<std::string> args;
        int signal;
        bool in_write;  // else while the command connects, before any change
        int status;
        std::string err;
        Block after;
    };
    const Case cases[] = {
        {{"upload", "PORT", kSampleV5, "--keep-settings"},
         SIGINT,
         false,
         130,
         "lumo-cli: stopped before the erase" + nothing,
         held},
        {{"upload", "PORT", kSampleV5},
         SIGTERM,
         false,
         143,
         "lumo-cli: stopped before the erase" + nothing,
         held},
        {{"set", "PORT", "speed=5"},
         SIGINT,
         false,
         130,
         "lumo-cli: stopped before the settings were written" + nothing,
         held},
        {{"restore", "PORT", backup},
         SIGHUP,
         false,
         129,
         "lumo-cli: stopped before the settings were written" + nothing,
         held},
        // Written whole before the signal took effect: done, and told so.
        {{"set", "PORT", "speed=5"}, SIGINT, true, 0, "", set},
        {{"restore", "PORT", backup}, SIGTERM, true, 0, "", kInitial},
    };
    for (const Case& c : cases) {
        const std::string what = c.args[0] + (c.in_write ? " in the write" : " connecting");
        sim::ControllerOptions options;
        options.settings = held;
        // A controller started anew for each case, because the wait below goes by its counts of
        // frames and packets and must not be satisfied by those of the round before.
        start(options);
        TempFolder here;
        std::vector<std::string> args = c.args;
        // The child is started directly and not through cli(), so the word PORT is replaced here
        // by the port's real name.
        args[1] = sim->slaveName();
        ChildProcess child(LUMO_CLI_PATH, args, own({here.path()}));
        // Connecting: the probe's ReadInfo and ReadEPROM are answered, and
        // the port is judged half a second after it opened.
        const auto reached = [&] {
            // In the write, the signal goes out as soon as one packet has come in. Otherwise two
            // frames are enough, and they must come before the command goes on to its change.
            return sim->withModel([&](auto& m) {
                return c.in_write ? m.packetsReceived() >= 1 : m.framesReceived() >= 2;
            });
        };
        // After five seconds the signal is sent even if the point was not reached, so that a
        // command that hangs while connecting shows up as failed checks and not as an endless
        // loop. The short sleep in the loop lets the signal follow closely on the event.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        child.signal(c.signal);
        EXPECT_EQ(child.wait(), c.status) << what << ": " << child.err;
        EXPECT_EQ(child.err, c.err) << what;
        EXPECT_EQ(settings(), c.after) << what;
        EXPECT_EQ(sim->withModel([](auto& m) { return m.erases(); }), 0u) << what;
        // The child ran with this folder as its own. The upload with --keep-settings must not
        // leave a file there either when it stops before the erase.
        EXPECT_TRUE(std::filesystem::is_empty(here.path())) << what << ": no settings file stays";
        if (c.in_write) {
            EXPECT_NE(child.out.find("Speed limit: "), std::string::npos) << what << child.out;
        }
    }
}

// The test itself plays the other run: it takes the reservation through the same class and holds
// it until the end of the test. Each way to a port is then tried against it, by name, by probe and
// by the automatic choice.
TEST_F(Guards, APortReservedByOneRunIsRefusedToAnother) {
    start();
    PortReservation held;
    std::string error;
    ASSERT_TRUE(held.take(sim->slavePath(), error)) << error;
    const RunResult r = cli({"info", "PORT"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "lumo-cli: " + sim->slaveName() +
                         " is in use by another lumo-cli (an upload may be running): try again "
                         "when it has finished\n");
    // An upload has to be refused at the same point as info, before it can erase.
    EXPECT_EQ(cli({"upload", "PORT", kSampleV5}).status, 3);
    EXPECT_EQ(sim->withModel([](auto& m) { return m.erases(); }), 0u);
    // Nor is it probed: a ReadInfo would land in the middle of that run's upload.
    const RunResult probe = cli({"ports", "--probe", "PORT"});
    EXPECT_NE(probe.out.find(sim->slaveName() + "\tnamed\tin use by another lumo-cli"),
              std::string::npos)
        << probe.out;
    const RunResult automatic = cli({"--port=" + sim->slaveName(), "info", "auto"});
    EXPECT_EQ(automatic.status, 3);
    EXPECT_NE(automatic.err.find(sim->slaveName() + ": in use by another lumo-cli"),
              std::string::npos)
        << automatic.err;
    // Counted over the four commands above: the refusal comes before a single frame is sent.
    EXPECT_EQ(sim->withModel([](auto& m) { return m.framesReceived(); }), 0u);
}

// Every run leaves the lock folder as it found it: a reservation's file goes
// when it is given back, and a port that does not exist gets none.
TEST_F(Guards, NoRunLeavesALockFileBehind) {
    start();
    // The process id keeps the name apart from that of another test run going on at the same time.
    const std::string missing = "/dev/lumo-no-such-port-" + std::to_string(::getpid());
    // One left by a program of before, which the runs' own may not meet.
    std::filesystem::remove(PortReservation::lockPath(sim->slavePath()));
    const std::vector<std::string> cases[] = {
        {"info", "PORT"},
        {"info", missing},
        {"upload", "PORT", kSampleV5},
        {"ports", "--probe", "PORT", missing},
        {"verify", sim->slaveName() + "," + missing, kSampleV5},
    };
    // The exit statuses are not looked at, since the commands with the missing port are meant to
    // fail. What counts is that success and failure both clean up, for both devices.
    for (const auto& args : cases) {
        cli(args);
        for (const std::string& device : {sim->slavePath(), missing}) {
            EXPECT_FALSE(std::filesystem::exists(PortReservation::lockPath(device)))
                << args[0] << " " << args[1] << ": " << device;
        }
    }
    // Two reservations within one process must exclude each other as two programs do. After the
    // release the file is gone, so the second take has to make it anew and must not depend on
    // finding the old one.
    PortReservation first;
    PortReservation second;
    std::string error;
    ASSERT_TRUE(first.take(sim->slavePath(), error));
    EXPECT_FALSE(second.take(sim->slavePath(), error)) << "held until given back";
    first.release();
    EXPECT_FALSE(std::filesystem::exists(PortReservation::lockPath(sim->slavePath())));
    EXPECT_TRUE(second.take(sim->slavePath(), error)) << error;
}

TEST_F(Guards, AnEraseSlowerThanTheWindowsWaitIsAwaited) {
    sim::ControllerOptions options;
    options.erase_row_ms = 5;  // 448 rows: 2.24 s
    start(options);
    // The reply to the erase is late but does come. An upload that gave up before those 2.24 s
    // were over would not end with status 0.
    const RunResult r = cli({"upload", "PORT", kSampleV5});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Two threads stand for the two processes and call createNewFile on the same name at nearly the
// same moment. Who wins is open; what must hold in each of the twenty rounds is that one call
// succeeds and the other is refused.
TEST(NewFiles, TwoProcessesRacingForOneNameGiveOneFileAndOneRefusal) {
    TempFolder folder;
    const std::string path = (folder.path() / "customer.json").string();
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(path);
        // The threads write to different elements without a lock, which is allowed for an array of
        // bool but would not be for a vector<bool>, whose elements share bytes. The results are
        // read after the join.
        std::array<bool, 2> made{};
        std::array<std::string, 2> errors;
        // Each text is one letter repeated, so a file mixed from both or cut short cannot equal
        // either of them.
        std::array<std::string, 2> texts{std::string(4096, 'a'), std::string(4096, 'b')};
        std::thread other([&] { made[1] = createNewFile(path, texts[1], errors[1]); });
        made[0] = createNewFile(path, texts[0], errors[0]);
        other.join();
        ASSERT_NE(made[0], made[1]) << round;
        const int loser = made[0] ? 1 : 0;
        EXPECT_EQ(errors[loser],
                  path + " exists already: choose another name, nothing is overwritten");
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The indexes are 0 and 1, so 1 - loser is the winner: with loser 1 the file must hold
        // texts[0].
        EXPECT_EQ(text, texts[1 - loser]) << "the winner's text, whole";
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"customer.json"}) << "no temporary file stays";
}

// On the usual Linux file systems a name may have 255 bytes. At 255 there is no room to add even
// one character for a temporary name, yet the file must still be made; at 256 the system's own
// refusal has to be passed on.
TEST(NewFiles, AnyNameTheFolderTakesIsMadeAndNoLongerOne) {
    TempFolder folder;
    // The temporary file beside the target must fit in a name, too.
    const std::pair<std::size_t, bool> cases[] = {
        {1, true}, {247, true}, {248, true}, {255, true}, {256, false}};
    std::vector<std::string> made;
    for (const auto& [length, makes] : cases) {
        const std::string name(length, 'n');
        std::string error;
        EXPECT_EQ(createNewFile((folder.path() / name).string(), "{}", error), makes)
            << length << ": " << error;
        if (makes) {
            made.push_back(name);
        } else {
            EXPECT_NE(error.find(": File name too long"), std::string::npos) << error;
        }
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order. Names made of the same letter sort by length, the
    // shorter first, so the sorted list equals made as long as the cases above stay in ascending
    // order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, made) << "no temporary file stays";
}

TEST(NewFiles, AFileThatCannotBeMadeSaysWhy) {
    std::string error;
    // New files cannot be made in /proc, not even by root, so this fails for whichever user runs
    // the tests.
    EXPECT_FALSE(createNewFile("/proc/lumo-settings.json", "{}", error));
    // The beginning is compared and the rest left open, as the reason after the colon is the
    // system's.
    EXPECT_EQ(error.rfind("cannot write /proc/lumo-settings.json: ", 0), 0u) << error;
}

}  // namespace
}  // namespace lumo::test
