// The main window against the simulated controller on a real
// pseudo-terminal, through the POSIX serial line.
#include <gtest/gtest.h>

#include "sim/pty_server.h"
#include "support/line_window.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

using namespace main_ids;

TEST(WindowEndToEnd, ConnectChangeSettingsAndDisconnect) {
    sim::ControllerOptions options;
    options.bootloader = {0xAB, 0x0C};
    sim::SimulatedController controller(options);
    ASSERT_TRUE(controller.ok()) << controller.error();

    LineWindow w(controller.slaveName());
    HeadlessDialog& dialog = w.dialog;

    dialog.click(kConnect);
    EXPECT_EQ(dialog.text(kConnectionStatus), "Connected: " + controller.slaveName() +
                                                  ", Bootloader: AB0C, Device ID: 0A55 Soft: 05");
    EXPECT_EQ(dialog.text(kSpeedEdit), "25");

    w.diagnostics.debug_lines.clear();  // the folder holds no update file: said at the start
    dialog.click(1008);
    dialog.click(kUnit);
    dialog.type(kSpeedEdit, "4");
    EXPECT_EQ(dialog.text(kSpeedEdit), "3");
    EXPECT_EQ(controller.withModel([](auto& m) { return m.settings(); }),
              (std::array<std::uint8_t, 12>{5, 4, 3, 0x21, 2, 0x11, 0x22, 0, 0, 0, 0, 0x33}));
    EXPECT_TRUE(w.diagnostics.debug_lines.empty());

    dialog.click(kConnect);
    EXPECT_EQ(dialog.text(kConnectionStatus), "Not Connected");
    dialog.click(kConnect);
    EXPECT_EQ(dialog.text(kConnect), "Disconnect") << "the port opens again after a disconnect";
}

TEST(WindowEndToEnd, APortGivenByALinkIsFollowedAtEachConnect) {
    // Two adapters; the stable name links to the first, then, plugged in
    // again elsewhere, to the second.
    sim::ControllerOptions second_options;
    second_options.bootloader = {0xAB, 0x0C};
    sim::SimulatedController first({});
    sim::SimulatedController second(second_options);
    ASSERT_TRUE(first.ok() && second.ok());
    TempFolder folder;
    const std::filesystem::path link = folder.path() / "usb-Lumo_Adapter-if00-port0";
    std::filesystem::create_symlink(first.slavePath(), link);
    PortNaming naming = PortNaming::deviceNames();
    naming.addLinkedPort(link.string());
    LineWindow w(link.string(), {}, naming);

    ASSERT_TRUE(w.connect());
    EXPECT_EQ(w.dialog.text(kConnectionStatus),
              "Connected: " + first.slaveName() + ", Bootloader: 0102, Device ID: 0A55 Soft: 05");
    w.dialog.click(kConnect);

    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.slavePath(), link);
    ASSERT_TRUE(w.connect());
    EXPECT_EQ(w.dialog.text(kConnectionStatus),
              "Connected: " + second.slaveName() + ", Bootloader: AB0C, Device ID: 0A55 Soft: 05");
    w.dialog.click(kConnect);

    // Unplugged: the link reaches nothing, and the window says which port.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(folder.path() / "gone", link);
    EXPECT_FALSE(w.connect());
    EXPECT_NE(w.dialog.toolTip(kStatusLine).find(link.string()), std::string::npos)
        << w.dialog.toolTip(kStatusLine);
}

}  // namespace
}  // namespace lumo::test
