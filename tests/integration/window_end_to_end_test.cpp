// The main window against the simulated controller on a real
// pseudo-terminal, through the POSIX serial line.
#include <gtest/gtest.h>

#include "sim/pty_server.h"
#include "support/line_window.h"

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

}  // namespace
}  // namespace lumo::test
