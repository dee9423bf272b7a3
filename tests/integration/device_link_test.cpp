// The device link end to end: the POSIX serial line on a real
// pseudo-terminal, with the simulated controller behind it.
#include <gtest/gtest.h>

#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "fakes/fake_clock.h"
#include "os/posix/posix_serial_line.h"
#include "sim/pty_server.h"
#include "support/device_fixture.h"
#include "words/identity_words.h"

namespace lumo::test {
namespace {

class DeviceLinkTest : public ::testing::Test {
protected:
    std::unique_ptr<SerialPort> connect(sim::SimulatedController& controller) {
        // EXPECT rather than ASSERT, since ASSERT works only in a function that returns void.
        EXPECT_TRUE(controller.ok()) << controller.error();
        return connectDevice(PortId::deviceName(controller.slaveName()), context);
    }

    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    // Built from the three members above, so it must stay declared after them.
    DeviceContext context{lines, clock, diagnostics};
};

struct OutcomeCase {
    const char* name;
    // The fault to switch on, as a pointer to a member of Faults; null switches none on.
    bool sim::Faults::*fault;
    bool connected;
    // Compared only when a port came back, so the cases that do not connect leave it empty.
    const char* identity;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of the struct's raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class ConnectOutcome : public DeviceLinkTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ConnectOutcome, FollowsWhatTheControllerAnswered) {
    const OutcomeCase& c = GetParam();
    sim::ControllerOptions options;
    if (c.fault != nullptr) {
        options.faults.*(c.fault) = true;
    }
    sim::SimulatedController controller(options);
    auto port = connect(controller);
    ASSERT_EQ(port != nullptr, c.connected);
    if (port) {
        EXPECT_EQ(identityText(*port), c.identity);
    }
}

// An EEPROM reply that does not come still gives a port, whose identity lacks the Soft part, while
// one with a wrong header gives none. The names become test name suffixes, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ConnectOutcome,
    ::testing::Values(
        OutcomeCase{"silence", &sim::Faults::silent, false, ""},
        OutcomeCase{"wrong_info_header", &sim::Faults::wrong_info_header, false, ""},
        OutcomeCase{"no_eeprom_reply", &sim::Faults::no_eeprom_reply, true,
                    "Bootloader: 0102, Device ID: 0A55"},
        OutcomeCase{"wrong_eeprom_header", &sim::Faults::wrong_eeprom_header, false, ""},
        OutcomeCase{"full_answer", nullptr, true, "Bootloader: 0102, Device ID: 0A55 Soft: 05"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DeviceLinkTest, ConnectedPortCarriesTheControllersSettings) {
    sim::ControllerOptions options;
    // Twelve bytes in block order: five named fields, then the seven reserved ones.
    options.settings = {7, 1, 4, 0x09, 30, 9, 8, 7, 6, 5, 4, 3};
    sim::SimulatedController controller(options);
    auto port = connect(controller);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->settings().header, CommandData::ReadEPROM);
    const SettingsBlock& block = port->settings().block;
    EXPECT_EQ((std::array<std::uint8_t, 5>{block.version, block.fob1, block.fob2, block.remote,
                                           block.speed_limit}),
              (std::array<std::uint8_t, 5>{7, 1, 4, 0x09, 30}));
    EXPECT_EQ(block.reserved, (std::array<std::uint8_t, 7>{9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(DeviceLinkTest, SettingsAreStoredAndReadBack) {
    sim::SimulatedController controller({});
    auto port = connect(controller);
    ASSERT_NE(port, nullptr);
    SettingsFrame frame = port->settings();
    frame.block.fob1 = 4;
    frame.block.speed_limit = 30;
    // After a confirmed write the frame carries the read header; a refused one leaves the write
    // header, as RefusedSettingsWriteStoresNothing checks.
    ASSERT_TRUE(writeSettings(*port, frame));
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    EXPECT_EQ(frame.block.fob1, 4);
    // Bytes 1 and 4 are the two set above; the other ten must come through the write unchanged.
    EXPECT_EQ(controller.withModel([](auto& m) { return m.settings(); }),
              (std::array<std::uint8_t, 12>{5, 4, 3, 0x21, 30, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
    EXPECT_TRUE(diagnostics.debug_lines.empty());
}

TEST_F(DeviceLinkTest, RefusedSettingsWriteStoresNothing) {
    sim::ControllerOptions options;
    options.faults.refuse_eeprom_writes = true;
    sim::SimulatedController controller(options);
    auto port = connect(controller);
    ASSERT_NE(port, nullptr);
    SettingsFrame frame = port->settings();
    frame.block.fob2 = 1;
    EXPECT_FALSE(writeSettings(*port, frame));
    // The line is compared whole, with its error number, quoted condition and newline, so
    // rewording any of them breaks the test.
    EXPECT_EQ(
        diagnostics.debug_lines,
        std::vector<std::string>{
            "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n"});
    EXPECT_EQ(frame.header, CommandData::WriteEPROM);
    // The frame keeps the refused 1 while the controller still holds 3, so after a false answer it
    // does not show what is stored.
    EXPECT_EQ(frame.block.fob2, 1);
    EXPECT_EQ(controller.withModel([](auto& m) { return m.settings()[2]; }), 3);
}

TEST_F(DeviceLinkTest, ChecksumQueryAfterAWrite) {
    sim::SimulatedController controller({});
    auto port = connect(controller);
    ASSERT_NE(port, nullptr);
    const Bytes packet =
        concat(headerBytes(CommandData::make(command_code::kWriteFlash, 4, true, 0x1000)),
               {0x01, 0x02, 0x03, 0x04});
    ASSERT_TRUE(port->WriteSerialPort(packet.data(), packet.size()));
    // The write's own answer is taken off the line first, so that readChecksum meets the query's
    // answer.
    EXPECT_NE(port->readData(11), nullptr);
    const auto query = CommandData::make(command_code::kChecksum, 4, false, 0x1000);
    ASSERT_TRUE(port->WriteSerialPort(query.data(), CommandData::kSize));
    // The four data bytes add up as 16-bit words, low byte first: 0x0201 + 0x0403 = 0x0604.
    EXPECT_EQ(readChecksum(*port), 0x0604);
}

TEST_F(DeviceLinkTest, MissingPortFailsAtOnceWithoutAThread) {
    // Used in place of the fixture's steady clock so that waiting shows: a sleep on this clock
    // before the failure would move it from 0.
    FakeClock fake;
    DeviceContext timed{lines, fake, diagnostics};
    EXPECT_EQ(connectDevice(PortId::deviceName("lumo-no-such-port"), timed), nullptr);
    EXPECT_EQ(fake.threadsStarted(), 0);
    EXPECT_EQ(fake.nowMs(), 0u);
}

}  // namespace
}  // namespace lumo::test
