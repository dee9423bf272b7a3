// The Win32 serial line under wine against the simulated controller on the
// wine COM port COM7 (tests/wine/com_port.sh): the comm API calls of the
// device link, the SERIALCOMM key, and a port that is not there.
#include <gtest/gtest.h>

#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "platform/win32/registry_port_list.h"
#include "platform/win32/win32_serial_line.h"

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
    EXPECT_EQ(connected->m_identity, "Bootloader: 0102, Device ID: 0A55 Soft: 05");
    SettingsFrame frame = connected->m_settings;
    frame.block.fob1 = 4;
    // wine's comm layer on a pseudo-terminal is at times slower than the
    // 70 ms an acknowledgement may take; a late one is tried again.
    bool stored = false;
    for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
        stored = connected->writeSettings(frame);
    }
    ASSERT_TRUE(stored) << (diagnostics.debug_lines.empty() ? "" : diagnostics.debug_lines.back());
    EXPECT_EQ(frame.block.fob1, 4) << "read back from the controller";
    EXPECT_EQ(frame.block.speed_limit, connected->m_settings.block.speed_limit);
}

TEST_F(Win32Line, APortThatIsNotThereSaysSo) {
    // (Whether a second CreateFileA of a held port fails is Windows' rule;
    // wine does not keep it for serial devices, so it is not tested here.)
    OpenFailure why = OpenFailure::None;
    EXPECT_EQ(connectDevice(PortId::comNumber(42), context, &why), nullptr);
    EXPECT_EQ(why, OpenFailure::Missing);
}

}  // namespace
}  // namespace lumo::test
