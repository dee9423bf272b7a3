// The POSIX serial line on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "device/connect.h"
#include "device/serial_port.h"
#include "fakes/captured_diagnostics.h"
#include "os/posix/posix_serial_line.h"
#include "support/device_fixture.h"
#include "support/pseudo_terminal.h"
#include "words/port_words.h"

namespace lumo::test {
namespace {

using namespace std::chrono_literals;

class PosixLineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }

    std::unique_ptr<SerialPort> openPort() {
        return std::make_unique<SerialPort>(PortId::deviceName(pty.slaveName()), context);
    }

    // The line alone, open and raw, as a port sets it up.
    void openRaw(PosixSerialLine& line) {
        ASSERT_TRUE(line.open("/dev/" + pty.slaveName()));
        LineSettings settings;
        ASSERT_TRUE(line.getSettings(settings));
        settings.baud_rate = SerialPort::kBaudRate;
        ASSERT_TRUE(line.setSettings(settings));
    }

    PseudoTerminal pty;
    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};
};

TEST_F(PosixLineTest, EveryByteValuePassesUnalteredBothWays) {
    auto port = openPort();
    ASSERT_TRUE(port->ready());
    EXPECT_TRUE(diagnostics.console_text.empty()) << "a pseudo-terminal has no DTR to clear";
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }

    ASSERT_TRUE(port->WriteSerialPort(all.data(), all.size()));
    EXPECT_EQ(pty.read(all.size(), 2s), all);

    ASSERT_TRUE(pty.write(all));
    const std::uint8_t* got = port->readData(256, {200, 5});  // up to a second
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 256), all);
}

TEST_F(PosixLineTest, AWaitEndsWhenTheAwaitedBytesAreThereAndNotBefore) {
    PosixSerialLine line;
    openRaw(line);
    using Steady = std::chrono::steady_clock;

    // Nothing comes: the whole pause.
    auto started = Steady::now();
    line.waitForInput(5, 50);
    EXPECT_GE(Steady::now() - started, 50ms);

    // The bytes come in two parts: the wait ends only with the second, long
    // before its minute is up.
    started = Steady::now();
    std::thread controller([&] {
        std::this_thread::sleep_for(20ms);
        pty.write({1, 2});
        std::this_thread::sleep_for(20ms);
        pty.write({3, 4, 5});
    });
    line.waitForInput(5, 60000);
    const auto waited = Steady::now() - started;
    controller.join();
    std::uint32_t waiting = 0;
    line.bytesWaiting(waiting);
    EXPECT_EQ(waiting, 5u);
    EXPECT_GE(waited, 40ms);
    EXPECT_LT(waited, 30s);
}

TEST_F(PosixLineTest, OpeningAsksForLowLatencyAndAPortThatRefusesWorksAllTheSame) {
    // The system's own request: a pseudo-terminal has no serial driver to take it.
    const int terminal = ::open(("/dev/" + pty.slaveName()).c_str(), O_RDWR | O_NOCTTY);
    EXPECT_FALSE(requestLowLatency(terminal));
    ::close(terminal);

    for (const bool taken : {false, true}) {
        std::vector<int> asked;
        PosixSerialLineFactory requesting([&](int fd) {
            asked.push_back(fd);
            return taken;
        });
        DeviceContext requesting_context{requesting, clock, diagnostics};
        SerialPort port(PortId::deviceName(pty.slaveName()), requesting_context);
        ASSERT_TRUE(port.ready()) << taken;
        ASSERT_EQ(asked.size(), 1u) << "asked once, on the open line";
        EXPECT_EQ(::isatty(asked[0]), 1);

        const std::vector<std::uint8_t> frame = {0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(port.WriteSerialPort(frame.data(), frame.size()));
        EXPECT_EQ(pty.read(frame.size(), 2s), frame);
    }
    EXPECT_TRUE(diagnostics.debug_lines.empty());
    EXPECT_TRUE(diagnostics.console_text.empty());
}

TEST_F(PosixLineTest, SecondOpenOfTheSamePortFails) {
    auto first = openPort();
    auto second = openPort();
    EXPECT_TRUE(first->ready());
    EXPECT_FALSE(second->ready());
    EXPECT_EQ(second->lineFailure().open, OpenFailure::Busy);
    first.reset();
    EXPECT_TRUE(openPort()->ready()) << "released ports open again at once";
}

// Another program holds the terminal with TIOCEXCL and no lock: even where
// the system lets this one open it (root), it is refused before anything is
// written, and given its holder back as it was.
TEST_F(PosixLineTest, ATerminalHeldExclusivelyByAnotherProgramIsRefused) {
    const int holder = ::open(("/dev/" + pty.slaveName()).c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    PosixSerialLine line;
    EXPECT_FALSE(line.open("/dev/" + pty.slaveName()));
    EXPECT_EQ(line.lastFailure().open, OpenFailure::Busy);
    int exclusive = 0;
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0) << "the holder's hold stays";
    ::ioctl(holder, TIOCNXCL);
    EXPECT_TRUE(line.open("/dev/" + pty.slaveName())) << "let go, it opens";
    ::close(holder);
}

// A terminal that is no controller (a console, say) is left as it was
// found: echoing, line by line, open to others.
class TerminalGivenBack : public PosixLineTest {
protected:
    void SetUp() override {
        PosixLineTest::SetUp();
        other = ::open(("/dev/" + pty.slaveName()).c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        termios cooked{};
        ASSERT_EQ(::tcgetattr(other, &cooked), 0);
        cooked.c_lflag |= ECHO | ICANON | ISIG;
        cooked.c_iflag |= ICRNL;
        ASSERT_EQ(::tcsetattr(other, TCSANOW, &cooked), 0);
        ASSERT_EQ(::tcgetattr(other, &found), 0);
    }
    void TearDown() override { ::close(other); }

    // The terminal as another program sees it: its settings and whether it
    // is kept from others.
    bool asFound() {
        termios now{};
        int exclusive = -1;
        EXPECT_EQ(::tcgetattr(other, &now), 0);
        EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
        return now.c_lflag == found.c_lflag && now.c_iflag == found.c_iflag &&
               now.c_oflag == found.c_oflag && now.c_cflag == found.c_cflag && exclusive == 0;
    }

    int other = -1;
    termios found{};
};

TEST_F(TerminalGivenBack, WhenAPortCloses) {
    auto port = openPort();
    ASSERT_TRUE(port->ready());
    EXPECT_FALSE(asFound()) << "raw and exclusive while the tool holds it";
    port.reset();
    EXPECT_TRUE(asFound());

    // The same when no controller answers on it, as on a console.
    EXPECT_EQ(connectDevice(PortId::deviceName(pty.slaveName()), context), nullptr);
    EXPECT_TRUE(asFound());
}

TEST_F(TerminalGivenBack, WhenTheProgramEndsAtOnce) {
    auto port = openPort();
    ASSERT_TRUE(port->ready());
    PosixSerialLine::giveBackOpenLines();
    EXPECT_TRUE(asFound());
}

TEST_F(TerminalGivenBack, WhenTheDesktopProgramIsKilled) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PosixSerialLine::giveBackOpenLinesWhenKilled();
            PosixSerialLine line;
            openRaw(line);
            if (!line.isOpen() || HasFailure()) {
                ::_exit(1);
            }
            ::raise(signal);
            ::_exit(0);  // not reached: the signal ends the program
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_TRUE(asFound()) << signal;
    }
}

TEST_F(TerminalGivenBack, ASignalTheDesktopProgramWasStartedToIgnoreStaysIgnored) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);  // as nohup starts it
        PosixSerialLine::giveBackOpenLinesWhenKilled();
        PosixSerialLine line;
        openRaw(line);
        ::raise(SIGHUP);
        line.close();
        ::_exit(HasFailure() ? 1 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_TRUE(asFound());
}

TEST_F(PosixLineTest, OnlyTerminalsOpenAsPorts) {
    PosixSerialLine line;
    EXPECT_FALSE(line.open("/dev/lumo-no-such-port"));
    EXPECT_EQ(line.lastFailure().open, OpenFailure::Missing);
    EXPECT_FALSE(line.open("/dev/null"));
    EXPECT_EQ(line.lastFailure().open, OpenFailure::NotSerial);
    EXPECT_FALSE(line.open("/dev"));
    EXPECT_EQ(line.lastFailure().open, OpenFailure::NotSerial);
}

TEST_F(PosixLineTest, OpenPurgesWhatWasWaiting) {
    auto first = openPort();  // raw mode, so the bytes are not echoed or edited
    first.reset();
    ASSERT_TRUE(pty.write({1, 2, 3}));
    std::this_thread::sleep_for(20ms);
    auto port = openPort();
    EXPECT_EQ(port->readData(1, {2, 10}), nullptr) << "nothing waits: the port's opening purged it";
}

// The system's own reason travels with every call that fails: the open of a
// port that is no line, and each call on a line whose other end has gone (the
// pseudo-terminal's master closed: the line hangs up, as a serial adapter's
// does when it is pulled out).
TEST_F(PosixLineTest, AFailedCallKeepsTheSystemsReason) {
    PosixSerialLine line;
    EXPECT_FALSE(line.open("/dev/lumo-no-such-port"));
    EXPECT_EQ(line.lastFailure().call, LineCall::Open);
    EXPECT_EQ(line.lastFailure().reason, std::strerror(ENOENT));
    EXPECT_FALSE(line.open("/dev/null"));
    EXPECT_EQ(line.lastFailure().reason, std::strerror(ENOTTY));

    ASSERT_TRUE(line.open("/dev/" + pty.slaveName()));
    EXPECT_FALSE(line.lastFailure().failed()) << "an open clears it";
    pty.closeMaster();
    std::uint8_t byte = 0x55;
    std::size_t count = 0;
    std::uint32_t waiting = 0;
    LineSettings settings;
    struct Case {
        LineCall call;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {LineCall::Write, [&] { return line.write(&byte, 1, count); }},
        {LineCall::QueueStatus, [&] { return line.bytesWaiting(waiting); }},
        {LineCall::Purge, [&] { return line.purge(); }},
        {LineCall::GetSettings, [&] { return line.getSettings(settings); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.run()) << static_cast<int>(c.call);
        EXPECT_EQ(line.lastFailure().call, c.call);
        EXPECT_EQ(line.lastFailure().reason, std::strerror(EIO)) << static_cast<int>(c.call);
    }
    // A read of a line that hung up finds the end of its input, which is no
    // failure: what the port reads is asked of the queue status first.
    EXPECT_TRUE(line.read(&byte, 1, count));
    EXPECT_EQ(count, 0u);
}

// The port carries the reason to whoever shows the failure, with its name.
TEST_F(PosixLineTest, AVanishedPortsFailuresNameThePortAndTheReason) {
    auto port = openPort();
    ASSERT_TRUE(port->ready());
    pty.closeMaster();
    const std::string eio = std::strerror(EIO);
    const std::uint8_t frame[10] = {0x55};
    EXPECT_FALSE(port->WriteSerialPort(frame, sizeof frame));
    EXPECT_EQ(lineFailureText(*port), pty.slaveName() + ": write failed: " + eio);
    InfoReply info;
    EXPECT_FALSE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_EQ(lineFailureText(*port), pty.slaveName() + ": asking the input queue failed: " + eio);
}

TEST_F(PosixLineTest, VanishedPortFailsReadsAndWritesCleanly) {
    auto port = openPort();
    ASSERT_TRUE(port->ready());
    pty.closeMaster();
    const std::uint8_t frame[10] = {0x55};
    EXPECT_FALSE(port->WriteSerialPort(frame, sizeof frame));
    InfoReply info;
    EXPECT_FALSE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_EQ(readChecksum(*port), 0);
}

}  // namespace
}  // namespace lumo::test
