// The device link end to end on a real pseudo-terminal, with a small
// controller played on the master side.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "fakes/fake_clock.h"
#include "platform/posix/posix_serial_line.h"
#include "support/device_fixture.h"
#include "support/pseudo_terminal.h"

namespace lumo::test {
namespace {

using namespace std::chrono_literals;

// Answers ReadInfo, ReadEPROM and WriteEPROM from its own settings block
// until stopped.
class MasterSideController {
  public:
    explicit MasterSideController(PseudoTerminal& pty) : m_pty(pty) {
        m_thread = std::thread([this] { serve(); });
    }
    ~MasterSideController() {
        m_stop = true;
        m_thread.join();
    }

    SettingsBlock block{5, 2, 3, 0x21, 25, {0x11, 0x22, 0, 0, 0, 0, 0x33}};

  private:
    void serve() {
        while (!m_stop) {
            Bytes header = m_pty.read(CommandData::kSize, 20ms);
            if (header.size() < CommandData::kSize) {
                continue;
            }
            switch (header[1]) {
                case command_code::kReadInfo:
                    m_pty.write(infoReply(0x01, 0x02, 0x0A, 0x55));
                    break;
                case command_code::kReadEPROM:
                    m_pty.write(settingsReply(block));
                    break;
                case command_code::kWriteEPROM: {
                    Bytes data = m_pty.read(12, 500ms);
                    if (data.size() == 12) {
                        std::memcpy(&block, data.data(), 12);
                        m_pty.write(ackReply(
                            0x01, CommandData::make(header[1], header[2], true, kSettingsAddress)));
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }

    PseudoTerminal& m_pty;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class DeviceLinkTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }

    PseudoTerminal pty;
    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};
};

TEST_F(DeviceLinkTest, ProbeThenSettingsWriteAndReadBack) {
    MasterSideController controller(pty);
    auto port = connectDevice(PortId::deviceName(pty.slaveName()), context);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->m_identity, "Bootloader: 0102, Device ID: 0A55 Soft: 05");
    EXPECT_EQ(port->m_settings.block.speed_limit, 25);

    SettingsFrame frame = port->m_settings;
    frame.block.fob1 = 4;
    frame.block.speed_limit = 30;
    ASSERT_TRUE(port->writeSettings(frame));
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    EXPECT_EQ(frame.block.fob1, 4);
    EXPECT_EQ(frame.block.speed_limit, 30);
    EXPECT_EQ(frame.block.reserved, (std::array<std::uint8_t, 7>{0x11, 0x22, 0, 0, 0, 0, 0x33}));
    EXPECT_TRUE(diagnostics.debug_lines.empty());
}

TEST_F(DeviceLinkTest, SilentLineGivesNoController) {
    auto port = connectDevice(PortId::deviceName(pty.slaveName()), context);
    EXPECT_EQ(port, nullptr);
    EXPECT_TRUE(pty.read(CommandData::kSize, 200ms) == headerBytes(CommandData::ReadInfo))
        << "the probe asked";
}

TEST_F(DeviceLinkTest, MissingPortFailsAtOnceWithoutAThread) {
    FakeClock fake;
    DeviceContext timed{lines, fake, diagnostics};
    EXPECT_EQ(connectDevice(PortId::deviceName("lumo-no-such-port"), timed), nullptr);
    EXPECT_EQ(fake.threadsStarted(), 0);
    EXPECT_EQ(fake.nowMs(), 0u);
}

}  // namespace
}  // namespace lumo::test
