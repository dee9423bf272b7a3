// The port list read from a sysfs tree laid out in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "os/linux/sysfs_port_list.h"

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

    // A USB adapter's tty as the kernel lays it out: a USB device, with the
    // product name it gives (raw, as the attribute holds it) when it gives
    // one, below a root hub that names itself; its interface; and for a
    // usb-serial driver the port device, while an ACM tty hangs below the
    // interface itself.
    void usbTty(const std::string& name, const std::string& driver,
                const std::optional<std::string>& product) {
        const fs::path hub = root / "devices" / "pci0000:00" / "usb1";
        const std::string device_name = "1-" + std::to_string(++usb_devices);
        const fs::path device = hub / device_name;
        const fs::path interface = device / (device_name + ":1.0");
        fs::create_directories(interface);
        std::ofstream(hub / "uevent") << "MAJOR=189\nDEVTYPE=usb_device\n";
        std::ofstream(hub / "product") << "xHCI Host Controller\n";
        std::ofstream(device / "uevent") << "MAJOR=189\nMINOR=2\nDEVTYPE=usb_device\n";
        std::ofstream(interface / "uevent") << "DEVTYPE=usb_interface\nDRIVER=" << driver << "\n";
        if (product) {
            std::ofstream(device / "product", std::ios::binary) << *product;
        }
        const fs::path port = driver == "cdc_acm" ? interface : interface / name;
        fs::create_directories(port);
        fs::create_directory_symlink(root / "drivers" / driver, port / "driver");
        fs::create_directories(root / "class" / name);
        fs::create_directory_symlink(port, root / "class" / name / "device");
    }

    // The product of each port read, by the port's name.
    std::map<std::string, std::string> products() {
        SysfsPortList list((root / "class").string());
        std::vector<PortEntry> ports;
        EXPECT_TRUE(list.read(ports));
        std::map<std::string, std::string> found;
        for (const auto& p : ports) {
            found[p.name] = p.product;
        }
        return found;
    }

    fs::path root;
    int usb_devices = 0;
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

TEST_F(SysfsPortListTest, AUsbAdapterIsNamedByItsOwnProductAndOtherPortsByNone) {
    usbTty("ttyUSB0", "ftdi_sio", "FT232R USB UART\n");
    usbTty("ttyACM0", "cdc_acm", "Lumo USB Serial\n");
    usbTty("ttyUSB1", "ch341", std::nullopt);  // names no product: not its hub's name
    tty("ttyS0", "serial8250", "4");
    EXPECT_EQ(products(), (std::map<std::string, std::string>{{"ttyACM0", "Lumo USB Serial"},
                                                              {"ttyS0", ""},
                                                              {"ttyUSB0", "FT232R USB UART"},
                                                              {"ttyUSB1", ""}}));
}

TEST_F(SysfsPortListTest, AProductNameIsTrimmedCutShortAndShownOnlyWhenPrintable) {
    const std::string long_name = "Serial Adapter With A Name Far Too Long For Any List";
    // Appended, not added with +: GCC 12 warns falsely of bounds on a temporary plus a literal.
    const auto cut = [](std::string kept) { return kept.append("\u2026"); };
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"CP2102N USB to UART Bridge Controller\n", "CP2102N USB to UART Bridge Controller"},
        {"  USB-Serial Controller D \t\n\n", "USB-Serial Controller D"},
        {"\n", ""},
        {"", ""},
        {long_name + "\n", "Serial Adapter With A Name Far Too Long\u2026"},
        {std::string(kMaxProductLength, 'A'), std::string(kMaxProductLength, 'A')},
        {std::string(kMaxProductLength + 1, 'A'),
         cut(std::string(kMaxProductLength - 1, 'A'))},
        // Multi-byte characters are counted, and cut, whole.
        {"\u00dcberl\u00e4nge " + std::string(60, 'x'),
         cut("\u00dcberl\u00e4nge " + std::string(kMaxProductLength - 11, 'x'))},
        {"Prolific\u00ae USB-Serial", "Prolific\u00ae USB-Serial"},
        {"Two\nLines", ""},
        {"Clear\x1b[2J", ""},
        {"\u202eTRAU BSU", ""},    // drawn right to left
        {"Hidden\u200b", ""},      // a zero width space
        {"Bad \xff bytes", ""},    // not UTF-8
        {"Cut \xc3", ""},          // a character cut off
        {"Over\xc0\xaflong", ""},  // an over-long '/'
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        usbTty("ttyUSB" + std::to_string(i), "ftdi_sio", cases[i].raw);
    }
    const std::map<std::string, std::string> found = products();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(found.at("ttyUSB" + std::to_string(i)), cases[i].shown) << cases[i].raw;
    }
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
