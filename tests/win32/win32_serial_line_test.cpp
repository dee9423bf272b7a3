// The Win32 serial line under wine against the simulated controller on the
// wine COM port COM7 (tests/wine/com_port.sh): the comm API calls of the
// device link, the SERIALCOMM key, a port that is not there, and the
// system's text for a call that failed.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "device/bootloader.h"
#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "os/win32/registry_port_list.h"
#include "os/win32/win32_serial_line.h"
#include "words/identity_words.h"

namespace lumo::test {
namespace {

class Win32Line : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<PortEntry> ports;
        RegistryPortList().read(ports);
        for (const PortEntry& p : ports) {
            if (p.description == "LumoSimulatedController") {
                port = p.name;
            }
        }
        if (port.empty()) {
            GTEST_SKIP() << "no simulated controller on a wine COM port (build the native "
                            "lumo-sim first: bash scripts/test.sh)";
        }
    }

    std::unique_ptr<SerialPort> connect() {
        return connectDevice(PortNaming::comNumbers().portFor(port), context);
    }

    std::string port;
    Win32SerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};
};

TEST_F(Win32Line, FindsTheControllerAndStoresItsSettings) {
    EXPECT_EQ(port, "COM7");
    auto connected = connect();
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(identityText(*connected), "Bootloader: 0102, Device ID: 0A55 Soft: 05");
    SettingsFrame frame = connected->settings();
    frame.block.fob1 = 4;
    // wine's comm layer on a pseudo-terminal is at times slower than the
    // 70 ms an acknowledgement may take; a late one is tried again.
    bool stored = false;
    for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
        stored = writeSettings(*connected, frame);
    }
    ASSERT_TRUE(stored) << (diagnostics.debug_lines.empty() ? "" : diagnostics.debug_lines.back());
    EXPECT_EQ(frame.block.fob1, 4) << "read back from the controller";
    EXPECT_EQ(frame.block.speed_limit, connected->settings().block.speed_limit);
}

TEST_F(Win32Line, APortThatIsNotThereSaysSo) {
    // (Whether a second CreateFileA of a held port fails is Windows' rule;
    // wine does not keep it for serial devices, so it is not tested here.)
    LineFailure why;
    EXPECT_EQ(connectDevice(PortId::comNumber(42), context, &why), nullptr);
    EXPECT_EQ(why.open, OpenFailure::Missing);
}

// The system's text for a failed call, as FormatMessage gives it: one line,
// without its full stop, and the error's number after it.
void expectSystemText(const std::string& reason) {
    const std::size_t code = reason.rfind(" (error ");
    ASSERT_NE(code, std::string::npos) << reason;
    EXPECT_GT(code, 0u) << "a text before the number: " << reason;
    EXPECT_EQ(reason.back(), ')') << reason;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    EXPECT_NE(reason[code - 1], '.') << reason;
}

TEST(Win32LineFailure, AFailedCallKeepsTheSystemsText) {
    Win32SerialLine line;
    EXPECT_FALSE(line.open("\\\\.\\COM42"));
    EXPECT_EQ(line.lastFailure().call, LineCall::Open);
    EXPECT_EQ(line.lastFailure().open, OpenFailure::Missing);
    expectSystemText(line.lastFailure().reason);

    // A file opens, but it is no COM port: its comm calls fail.
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string path = std::string(folder) + "lumo-not-a-port.txt";
    std::ofstream(path) << "no port";
    ASSERT_TRUE(line.open(path));
    EXPECT_FALSE(line.lastFailure().failed()) << "an open clears it";
    LineSettings settings;
    EXPECT_FALSE(line.getSettings(settings));
    EXPECT_EQ(line.lastFailure().call, LineCall::GetSettings);
    expectSystemText(line.lastFailure().reason);
    line.close();
    DeleteFileA(path.c_str());

    const std::uint8_t byte = 0x55;
    std::size_t written = 0;
    EXPECT_FALSE(line.write(&byte, 1, written));
    EXPECT_EQ(line.lastFailure().reason, kLineNotOpen);
}

}  // namespace
}  // namespace lumo::test
