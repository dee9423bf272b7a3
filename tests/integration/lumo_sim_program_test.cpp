// The lumo-sim program: its terminal path, link, dump at exit and usage errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/posix/posix_serial_line.h"
#include "sim/memory_dump.h"

extern char** environ;

namespace lumo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// lumo-sim started with its standard output on a pipe.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), LUMO_SIM_PATH);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, LUMO_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
    }
    ~SimProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_out != nullptr) {
            std::fclose(m_out);
        }
    }

    std::string firstLine() {
        char line[256] = {};
        if (m_out == nullptr || std::fgets(line, sizeof line, m_out) == nullptr) {
            return "";
        }
        std::string text = line;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

    int terminate() {
        ::kill(m_pid, SIGTERM);
        return wait();
    }

    int wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

TEST(LumoSimProgram, ServesATerminalAndDumpsItsMemoryAtExit) {
    const fs::path dir =
        fs::temp_directory_path() / ("lumo-sim-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path link = dir / "port";
    const fs::path dump = dir / "memory.txt";
    SimProcess sim({"--link", link.string(), "--dump", dump.string(), "--speed", "12"});
    const std::string slave = sim.firstLine();
    ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
    EXPECT_EQ(fs::read_symlink(link), slave);

    PosixSerialLine line;
    ASSERT_TRUE(line.open(link.string()));
    const std::uint8_t packet[] = {0x55, 0x02, 2, 0, 0x55, 0xAA, 0x00, 0x20, 0, 0, 0xBE, 0xEF};
    std::size_t written = 0;
    ASSERT_TRUE(line.write(packet, sizeof packet, written));
    std::uint8_t ack[11] = {};
    std::size_t got = 0;
    for (int i = 0; i < 100 && got < sizeof ack; ++i) {
        std::size_t more = 0;
        line.read(ack + got, sizeof ack - got, more);
        got += more;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(got, sizeof ack);
    EXPECT_EQ(ack[10], 0x01);
    line.close();

    EXPECT_EQ(sim.terminate(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the program";
    std::ifstream in(dump);
    sim::MemoryImage image;
    ASSERT_TRUE(sim::readDump(in, image));
    EXPECT_EQ(image.flash, (std::map<std::uint32_t, std::uint8_t>{{0x2000, 0xBE}, {0x2001, 0xEF}}));
    EXPECT_EQ(image.eeprom.at(0xF00014), 12);
    fs::remove_all(dir);
}

TEST(LumoSimProgram, RefusesUnknownOptions) {
    SimProcess sim({"--no-such-option"});
    EXPECT_EQ(sim.wait(), 2);
}

}  // namespace
}  // namespace lumo::test
