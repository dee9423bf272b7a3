// The lumo-sim program: its terminal path, link, dump at exit and usage errors.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "os/posix/posix_serial_line.h"
#include "sim/memory_dump.h"
#include "sim/pty_server.h"
#include "support/child_process.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The scheduling policy of each thread of this process, from /proc.
std::vector<int> threadPolicies() {
    std::vector<int> policies;
    // The kernel lists one directory here per live thread, so the result holds one policy per
    // thread, in no promised order; callers compare counts, not positions.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field is the thread's name in parentheses, which may itself hold spaces or a
        // ')'. Splitting from the start could therefore miscount; searching for the last ')' and
        // skipping it and the space after it lands on field 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));  // from the third field
        std::string field;
        // The body is empty because the condition does the reading: each pass overwrites `field`,
        // so the last one read, number 41, is what remains.
        for (int i = 3; i <= 41 && fields >> field; ++i) {
        }
        policies.push_back(std::stoi(field));  // the 41st: policy
    }
    return policies;
}

TEST(SimulatedControllerThread, AnswersBeforeOrdinaryWorkWhereTheSystemAllows) {
    // Not scheduled in time behind a busy machine's work, the simulator
    // would answer late as no controller does, and tests about anything
    // but timing would fail now and then.
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    bool allowed = false;
    // The policy is tried on a short-lived thread so that the test's own thread keeps its ordinary
    // one. The join makes `allowed` ready to read and ends that thread before the count below is
    // taken.
    std::thread([&] {
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    }).join();
    if (!allowed) {
        GTEST_SKIP() << "this system lets no thread run before ordinary work";
    }
    const std::vector<int> before = threadPolicies();
    sim::SimulatedController controller({});
    ASSERT_TRUE(controller.ok());
    // Waits at most about a second (100 times 10 ms) for the number of threads to change from what
    // it was before the controller was made.
    for (int wait = 0; wait < 100 && threadPolicies().size() == before.size(); ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(50ms);  // the thread set its own policy first thing
    const std::vector<int> after = threadPolicies();
    // Comparing with the earlier count, rather than with 1, keeps the result right if some thread
    // already ran under SCHED_FIFO.
    EXPECT_EQ(std::count(after.begin(), after.end(), SCHED_FIFO),
              std::count(before.begin(), before.end(), SCHED_FIFO) + 1)
        << "the simulator's thread";
}

// Bytes sent on `line`, and the `count` bytes of the replies that came back.
std::vector<std::uint8_t> exchange(PosixSerialLine& line, const std::vector<std::uint8_t>& sent,
                                   std::size_t count) {
    std::size_t written = 0;
    EXPECT_TRUE(line.write(sent.data(), sent.size(), written));
    std::vector<std::uint8_t> got(count);
    std::size_t filled = 0;
    // Replies may arrive in pieces, so each read appends after the last, for about a second at
    // most. No read asks for more than is still missing, so bytes beyond `count` are not taken.
    for (int i = 0; i < 100 && filled < count; ++i) {
        std::size_t more = 0;
        line.read(got.data() + filled, count - filled, more);
        filled += more;
        std::this_thread::sleep_for(10ms);
    }
    // On a timeout the result is shorter than `count`, so callers check its size before indexing
    // into it.
    got.resize(filled);
    return got;
}

TEST(LumoSimProgram, ServesATerminalAndDumpsItsMemoryAtExit) {
    const fs::path dir =
        fs::temp_directory_path() / ("lumo-sim-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path link = dir / "port";
    const fs::path dump = dir / "memory.txt";
    const fs::path log = dir / "frames.log";
    ChildProcess sim(LUMO_SIM_PATH, {"--link", link.string(), "--dump", dump.string(), "--log",
                                     log.string(), "--speed", "12"});
    // The program's first output line is its terminal's name. The link is checked straight after
    // it, so it must exist by the time that line is printed.
    const std::string slave = sim.readLine();
    ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
    EXPECT_EQ(fs::read_symlink(link), slave);

    PosixSerialLine line;
    ASSERT_TRUE(line.open(link.string()));
    // Length and address go low byte first: 2, 0 is two data bytes and 0x00, 0x20, 0, 0 is address
    // 0x2000. The 11 bytes awaited are the ten-byte header and one result byte, at index 10.
    const std::vector<std::uint8_t> ack =
        exchange(line, {0x55, 0x02, 2, 0, 0x55, 0xAA, 0x00, 0x20, 0, 0, 0xBE, 0xEF}, 11);
    ASSERT_EQ(ack.size(), 11u);
    EXPECT_EQ(ack[10], 0x01);
    line.close();

    // The dump is written at exit, so the program has to end before the file is read below.
    EXPECT_EQ(sim.terminate(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the program";
    std::ifstream in(dump);
    sim::MemoryImage image;
    ASSERT_TRUE(sim::readDump(in, image));
    // The whole map is compared, so the dump may list no flash byte besides the two written.
    EXPECT_EQ(image.flash, (std::map<std::uint32_t, std::uint8_t>{{0x2000, 0xBE}, {0x2001, 0xEF}}));
    // The 12 given with --speed shows up as this EEPROM byte.
    EXPECT_EQ(image.eeprom.at(0xF00014), 12);
    std::ifstream frames(log);
    std::string logged;
    std::getline(frames, logged);
    EXPECT_NE(logged.find(" rx 5502020055aa00200000 +2 beef tx 5502020055aa0020000001"),
              std::string::npos)
        << logged;
    fs::remove_all(dir);
}

TEST(LumoSimProgram, AsThe2018BuildLogsAndNamesAFrameLongerThanItsReceiveBuffer) {
    const fs::path dir =
        fs::temp_directory_path() / ("lumo-sim-2018-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "frames.log";
    ChildProcess sim(LUMO_SIM_PATH, {"--build", "2018", "--log", log.string()});
    PosixSerialLine line;
    ASSERT_TRUE(line.open(sim.readLine()));
    // This request is frame 1 of the run, which makes the write below frame 2 in the message and
    // the second line in the log.
    const std::vector<std::uint8_t> info = exchange(line, {0x55, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, 26);
    ASSERT_EQ(info.size(), 26u);
    EXPECT_EQ((std::vector<std::uint8_t>{info[10], info[11]}),
              (std::vector<std::uint8_t>{0x19, 0x00}));
    std::vector<std::uint8_t> write = {0x55, 0x02, 65, 0, 0x55, 0xAA, 0x00, 0x10, 0, 0};
    // Ten header bytes and 65 data bytes make a 75-byte frame, two more than the 73-byte buffer
    // holds.
    write.resize(write.size() + 65, 0x00);
    const std::vector<std::uint8_t> ack = exchange(line, write, 11);
    ASSERT_EQ(ack.size(), 11u);
    EXPECT_EQ(ack[10], 0x01) << "carried out as if it had fit";
    line.close();

    EXPECT_EQ(sim.terminate(), 0);
    EXPECT_EQ(sim.err,
              "lumo-sim: WriteFlash of 65 data bytes at 0x001000 (frame 2, data packet 1) ran past "
              "the 73-byte receive buffer\n");
    std::ifstream frames(log);
    std::string logged;
    // The first logged line is the info request, which fits the buffer and so must not carry the
    // mark.
    std::getline(frames, logged);
    EXPECT_EQ(logged.find("overrun"), std::string::npos) << logged;
    std::getline(frames, logged);
    // The 41 after 5502 is the length 65 in hex, and the 01 before the mark is the same result
    // byte checked in the reply.
    EXPECT_TRUE(logged.ends_with(" tx 5502410055aa0010000001 overrun")) << logged;
    fs::remove_all(dir);
}

TEST(LumoSimProgram, AnswersVersionWithItsOwnAsLumoCliDoes) {
    const RunResult sim = runProgram(LUMO_SIM_PATH, {"--version"});
    const RunResult cli = runProgram(LUMO_CLI_PATH, {"--version"});
    EXPECT_EQ(sim.status, 0) << sim.err;
    // The prefix has to be certain before it is cut off below; the remainder is then compared
    // whole, so no version number needs to be written here.
    ASSERT_EQ(cli.out.rfind("lumo-cli ", 0), 0u) << cli.out;
    EXPECT_EQ(sim.out, "lumo-sim " + cli.out.substr(std::string("lumo-cli ").size()));
    EXPECT_EQ(sim.err, "");
}

TEST(LumoSimProgram, RefusesUnknownOptions) {
    const RunResult sim = runProgram(LUMO_SIM_PATH, {"--no-such-option"});
    // A usage error exits with 2, distinct from the 0 of a normal end.
    EXPECT_EQ(sim.status, 2);
    EXPECT_EQ(sim.err, "lumo-sim: unknown option '--no-such-option'\nTry 'lumo-sim --help'.\n");
}

}  // namespace
}  // namespace lumo::test
