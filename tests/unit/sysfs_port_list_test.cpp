// The port list read from a sysfs tree laid out in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/sysfs_port_list.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class SysfsPortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("lumo-sysfs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "drivers");
        for (const char* driver : {"serial8250", "ftdi_sio", "cdc_acm", "port"}) {
            fs::create_directories(root / "drivers" / driver);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    // A tty entry; with a driver it has a device behind it.
    void tty(const std::string& name, const std::string& driver, const char* type = nullptr) {
        const fs::path dir = root / "class" / name;
        fs::create_directories(dir);
        if (!driver.empty()) {
            fs::create_directories(root / "devices" / name);
            fs::create_directory_symlink(root / "drivers" / driver,
                                         root / "devices" / name / "driver");
            fs::create_directory_symlink(root / "devices" / name, dir / "device");
        }
        if (type != nullptr) {
            std::ofstream(dir / "type") << type << "\n";
        }
    }

    fs::path root;
};

TEST_F(SysfsPortListTest, ListsPortsWithADeviceAndSkipsEmpty8250Placeholders) {
    tty("tty0", "");
    tty("ttyS0", "serial8250", "4");
    tty("ttyS1", "serial8250", "0");
    tty("ttyS2", "serial8250");  // type unreadable: no UART known
    tty("ttyUSB0", "ftdi_sio");
    tty("ttyACM0", "cdc_acm");
    tty("ttyS4", "port", "4");  // newer kernels: the serial core's own driver
    tty("ttyS5", "port", "0");
    SysfsPortList list((root / "class").string());
    list.addExtraPort({"pts/7", "Simulated Lumo Controller"});
    std::vector<PortEntry> ports;
    EXPECT_TRUE(list.read(ports));
    std::vector<std::string> names;
    for (const auto& p : ports) {
        names.push_back(p.name + "=" + p.description);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"ttyACM0=cdc_acm", "ttyS0=serial8250", "ttyS4=serial port",
                                        "ttyUSB0=ftdi_sio", "pts/7=Simulated Lumo Controller"}));
}

TEST_F(SysfsPortListTest, UnreadableTreeGivesOnlyTheExtraPorts) {
    SysfsPortList list((root / "no-such-dir").string());
    list.addExtraPort({"pts/7", "sim"});
    std::vector<PortEntry> ports;
    EXPECT_FALSE(list.read(ports));
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "pts/7");
}

}  // namespace
}  // namespace lumo
