// A user's work through the Qt host's real widgets, against the
// simulated controller on a real pseudo-terminal: connect, every setting,
// an upload with its reconnection, Disconnect, and the About box with its
// link. Screenshots of each view go to the build folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "fakes/captured_diagnostics.h"
#include "fakes/recording_graphics.h"
#include "hosts/qt/qt_dialog_host.h"
#include "hosts/qt/qt_graphics.h"
#include "hosts/qt/up_down_control.h"
#include "os/posix/posix_serial_line.h"
#include "qt_fixture.h"
#include "settings/speed_units.h"
#include "sim/pty_server.h"
#include "support/controller_log.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

void screenshot(QWidget& window, const char* name) {
    QDir().mkpath(LUMO_SCREENSHOTS);
    const QString scale = window.devicePixelRatioF() > 1.5 ? "-200" : "-100";
    EXPECT_TRUE(window.grab().save(QString(LUMO_SCREENSHOTS) + "/" + name + scale + ".png"))
        << name;
}

// Program bytes at 0x1000 and software version 9 in the settings block.
constexpr const char* kV9 =
    ":020000040000FA\n:0410000011121314A2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";

// The pointer moves over a widget: the cursor goes there and the widget
// is told, as the window system does.
void movePointer(QWidget* w, QPoint at) {
    const QPoint global = w->mapToGlobal(at);
    QCursor::setPos(global);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(global), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A controller that logs each frame it receives and its reply in `folder`.
sim::ServeOptions loggedIn(const TempFolder& folder) {
    sim::ServeOptions serve;
    serve.log_path = (folder.path() / "controller.log").string();
    return serve;
}

class QtFlow : public ::testing::Test {
protected:
    QtFlow() {
        ports.entries = {{controller.slaveName(), "Simulated Lumo Controller"}};
        files.files = {{"v5.hex", std::string(LUMO_TEST_DATA) + "/sample_v5.hex"},
                       {"v9.hex", folder.write("v9.hex", kV9)}};
    }

    std::array<std::uint8_t, 12> controllerSettings() {
        return controller.withModel([](sim::ControllerModel& m) { return m.settings(); });
    }
    void click(int id) { clickCentre(dialog.control(id)); }
    // A failed test shows what the controller received and answered, and when.
    void TearDown() override {
        if (HasFailure()) {
            controller.stop();
            printControllerLog(logs.path() / "controller.log", "Simulated controller");
        }
    }
    bool waitFor(const std::function<bool()>& condition, int ms = 20000) {
        return QTest::qWaitFor(condition, ms);
    }

    TempFolder logs;
    sim::SimulatedController controller{sim::ControllerOptions{}, loggedIn(logs)};
    TempFolder folder;
    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    FixedPortList ports;
    ListedUpdateFiles files;
    QtGraphics graphics;
    RecordingOpener opener;
    QtDialogHost host{graphics};
    ROviderevidIri window{WindowServices{DeviceContext{lines, clock, diagnostics}, ports, host,
                                         files, PortNaming::deviceNames(), graphics, opener}};
    QtDialog dialog{mainDialogTemplate(), window, graphics, nullptr};
};

TEST_F(QtFlow, ASessionFromConnectToDisconnect) {
    ASSERT_TRUE(controller.ok()) << controller.error();
    showActive(dialog);
    EXPECT_EQ(dialog.focusedControl(), kConnect);
    EXPECT_EQ(dialog.text(kPortList), controller.slaveName());
    screenshot(dialog, "main-not-connected");

    click(kConnect);
    EXPECT_EQ(dialog.text(kConnectionStatus), "Connected: " + controller.slaveName() +
                                                  ", Bootloader: 0102, Device ID: 0A55 Soft: 05");
    EXPECT_EQ(dialog.text(kConnect), "Disconnect");
    screenshot(dialog, "main-connected");

    // Every key fob mode, each written to the controller at once.
    for (int i = 0; i < kFobModes; ++i) {
        click(kFob1First + i);
        click(kFob2First + i);
        EXPECT_EQ(controllerSettings()[1], i + 1);
        EXPECT_EQ(controllerSettings()[2], i + 1);
        EXPECT_TRUE(dialog.isChecked(kFob1First + i));
    }
    // Every remote option: the panel shows what the controller holds.
    for (int i = 0; i < kRemoteOptions; ++i) {
        click(kRemoteFirst + i);
        EXPECT_EQ(controllerSettings()[3], shownRemote(dialog)) << i;
        EXPECT_TRUE(dialog.isChecked(kRemoteFirst + i)) << i;
    }

    // The speed limit typed, then stepped with the arrows, in both units.
    auto* edit = widget<QLineEdit>(dialog, kSpeedEdit);
    auto* arrows = static_cast<UpDownControl*>(dialog.control(kSpeedSpin));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "20");
    EXPECT_EQ(controllerSettings()[4], 20);
    clickCentre(arrowOf(arrows, Qt::UpArrow));
    EXPECT_EQ(dialog.text(kSpeedEdit), "21");
    EXPECT_EQ(controllerSettings()[4], 21);
    click(kUnit);
    EXPECT_EQ(dialog.text(kUnit), "Kmh");
    EXPECT_EQ(dialog.text(kSpeedEdit), std::to_string(mphToKmh(21)));
    clickCentre(arrowOf(arrows, Qt::DownArrow));
    EXPECT_EQ(controllerSettings()[4], storedSpeed(mphToKmh(21) - 1, SpeedUnit::Kmh));
    click(kUnit);
    EXPECT_EQ(dialog.text(kSpeedEdit), std::to_string(controllerSettings()[4]));

    // Choose the other update file and load it.
    auto* updates = widget<QComboBox>(dialog, kUpdateList);
    EXPECT_EQ(dialog.text(kUpdateList), "v5.hex");
    updates->setFocus();
    QTest::keyClick(updates, Qt::Key_Down);
    EXPECT_EQ(dialog.text(kStatusLine), "Update file Software version: 09");
    click(kLoad);
    EXPECT_TRUE(dialog.isVisible(kProgress));
    EXPECT_FALSE(dialog.isEnabled(kClose));
    screenshot(dialog, "main-uploading");
    EXPECT_TRUE(waitFor([&] { return dialog.isEnabled(kClose); }));
    EXPECT_EQ(dialog.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(widget<QProgressBar>(dialog, kProgress)->value(), 4);
    EXPECT_EQ(dialog.text(kConnectionStatus), "Connected: " + controller.slaveName() +
                                                  ", Bootloader: 0102, Device ID: 0A55 Soft: 09");
    EXPECT_TRUE(dialog.isEnabled(kClose));

    click(kConnect);
    EXPECT_EQ(dialog.text(kConnectionStatus), "Not Connected");
    EXPECT_FALSE(dialog.isEnabled(kSpeedEdit));
    click(kClose);
    EXPECT_EQ(dialog.result(), kIdOk);
}

TEST_F(QtFlow, AControllerThatVanishesDuringAnUploadLeavesAWindowThatCloses) {
    files.files = {{"table.hex", std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex"}};
    showActive(dialog);
    click(kConnect);
    ASSERT_EQ(dialog.text(kConnect), "Disconnect");
    click(kLoad);
    auto* bar = widget<QProgressBar>(dialog, kProgress);
    ASSERT_TRUE(waitFor([&] { return bar->value() > 10; }));
    dialog.close();
    EXPECT_TRUE(dialog.QDialog::isVisible()) << "no closing while the upload runs";
    click(kConnect);  // nor a Disconnect that would cut it in half
    EXPECT_FALSE(dialog.isEnabled(kClose)) << "the upload goes on";
    EXPECT_EQ(dialog.text(kConnect), "Disconnect");
    EXPECT_EQ(dialog.text(kStatusLine), "Wait until finished uploading");
    controller.stop();  // the adapter is pulled out
    // A reply missed, and ReadInfo unanswered after it, end the upload and
    // say what is left.
    ASSERT_TRUE(waitFor([&] { return dialog.isEnabled(kClose); }, 15000));
    EXPECT_EQ(widget<QLabel>(dialog, kStatusLine)->toolTip().toStdString(),
              "Upload stopped: the controller stopped answering; the firmware is incomplete: "
              "Disconnect, Connect and Load again");
    EXPECT_TRUE(dialog.isEnabled(kClose));
    dialog.close();
    EXPECT_FALSE(dialog.QDialog::isVisible());
    EXPECT_EQ(dialog.result(), kIdCancel);
}

// The enabled tab stops of the template, in its order, that Tab visits
// from the control `from` on, round to `from` when it is one of them.
std::vector<int> tabStopsAfter(const QtDialog& dialog, int from) {
    std::vector<int> stops;
    for (const ControlTemplate& c : mainDialogTemplate().controls) {
        if (c.id == from ||
            (c.has(style::kTabStop) && dialog.isEnabled(c.id) && dialog.isVisible(c.id))) {
            stops.push_back(c.id);
        }
    }
    const auto at = std::find(stops.begin(), stops.end(), from);
    std::rotate(stops.begin(), at + 1, stops.end());
    if (!dialog.isEnabled(from)) {
        stops.pop_back();
    }
    return stops;
}

std::vector<int> focusWalk(QtDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers,
                           std::size_t steps) {
    std::vector<int> walked;
    for (std::size_t i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        walked.push_back(dialog.focusedControl());
    }
    return walked;
}

TEST_F(QtFlow, TheKeyboardDrivesTheWindowAsAWindowsDialog) {
    showActive(dialog);
    auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    // Tab and Shift+Tab follow the template's order.
    std::vector<int> order = tabStopsAfter(dialog, kConnect);
    EXPECT_EQ(focusWalk(dialog, Qt::Key_Tab, Qt::NoModifier, order.size()), order);
    std::vector<int> back(order.rbegin() + 1, order.rend());
    back.push_back(kConnect);
    EXPECT_EQ(focusWalk(dialog, Qt::Key_Backtab, Qt::ShiftModifier, back.size()), back);

    // Connect disables itself while it works and keeps the focus.
    ASSERT_EQ(dialog.focusedControl(), kConnect);
    press(Qt::Key_Space);
    ASSERT_EQ(dialog.text(kConnect), "Disconnect");
    EXPECT_EQ(QApplication::focusWidget(), dialog.control(kConnect));

    // The arrow keys go round a radio group and select, each choice written.
    click(kFob1First);
    const std::uint8_t fob2 = controllerSettings()[2];
    const std::pair<Qt::Key, int> arrows[] = {{Qt::Key_Down, 2}, {Qt::Key_Right, 3},
                                              {Qt::Key_Down, 4}, {Qt::Key_Down, 1},
                                              {Qt::Key_Up, 4},   {Qt::Key_Left, 3}};
    for (const auto& [key, mode] : arrows) {
        press(key);
        SCOPED_TRACE(mode);
        EXPECT_EQ(dialog.focusedControl(), kFob1First + mode - 1);
        EXPECT_TRUE(dialog.isChecked(kFob1First + mode - 1));
        EXPECT_EQ(controllerSettings()[1], mode);
    }
    EXPECT_EQ(controllerSettings()[2], fob2) << "key fob #2 untouched";

    // Enter in the speed edit keeps the window: the value is written as typed.
    auto* edit = widget<QLineEdit>(dialog, kSpeedEdit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "25");
    press(Qt::Key_Return);
    EXPECT_TRUE(dialog.QDialog::isVisible());
    EXPECT_EQ(controllerSettings()[4], 25);

    // Load keeps the focus through the upload and after it; Esc is refused
    // meanwhile, and neither Space nor Enter reaches Close.
    dialog.control(kLoad)->setFocus();
    press(Qt::Key_Space);
    ASSERT_FALSE(dialog.isEnabled(kClose)) << "the upload runs";
    EXPECT_EQ(dialog.focusedControl(), kLoad);
    press(Qt::Key_Escape);
    EXPECT_TRUE(dialog.QDialog::isVisible());
    EXPECT_TRUE(waitFor([&] { return dialog.isEnabled(kClose); }));
    EXPECT_EQ(dialog.focusedControl(), kLoad);
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    EXPECT_TRUE(dialog.QDialog::isVisible());
    press(Qt::Key_Tab);
    EXPECT_EQ(dialog.focusedControl(), tabStopsAfter(dialog, kLoad).front());

    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.QDialog::isVisible());
    EXPECT_EQ(dialog.result(), kIdCancel);
}

TEST_F(QtFlow, TheAboutBoxLinkHoversOpensAndShowsItsVisitedColour) {
    showActive(dialog);
    bool opened = false;
    host.on_open = [&](QtDialog& box) {
        opened = true;
        (void)QTest::qWaitForWindowActive(&box);
        EXPECT_EQ(box.windowTitle(), "About Lumo_config");
        EXPECT_EQ(box.parentWidget(), &dialog) << "owned by the main window";
        const QPoint offset = box.geometry().center() - dialog.geometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << "centred on the main window";
        QWidget* link = box.control(about_ids::kLink);
        auto colour = [&] { return box.window().controlColours(about_ids::kLink)->text; };
        const CHyperLink probe(graphics, opener);
        EXPECT_EQ(colour(), probe.m_link_colour);
        EXPECT_EQ(link->toolTip().toStdString(), kMakerUrl);

        movePointer(link, link->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return colour() == probe.m_hover_colour; }, 2000));
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        screenshot(box, "about-hover");

        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
        EXPECT_EQ(opener.shell_urls, std::vector<std::string>{kMakerUrl});
        EXPECT_EQ(colour(), probe.m_visited_colour);

        movePointer(&box, QPoint(2, 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !link->font().underline(); }, 2000))
            << "a hover tick with the pointer outside";
        screenshot(box, "about");
        clickCentre(box.control(about_ids::kOk));
    };
    click(kAbout);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(dialog.QDialog::isVisible()) << "the main window goes on";
}

}  // namespace
}  // namespace lumo::test
