// The Qt host's windows and the rules every dialog host keeps, on real
// widgets: where Qt's own defaults differ from Windows' dialogs, the host
// must not let them through.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>

#include <unistd.h>

#include <memory>

#include "app/control_ids.h"
#include "hosts/qt/qt_dialog_host.h"
#include "hosts/qt/qt_graphics.h"
#include "hosts/qt/up_down_control.h"
#include "os/linux/udev_monitor.h"
#include "qt_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Each test gets a fresh dialog. The graphics and the recording logic are declared first because
// the dialog is built on references to them and must be destroyed before them.
class QtHost : public ::testing::Test {
protected:
    QtGraphics graphics;
    RecordingWindow logic;
    QtDialog dialog{mainDialogTemplate(), logic, graphics, nullptr};
};

// The class is matched with inherits(), so a subclass passes too. The arrows are held only to
// QWidget, and a kind not handled here gives an empty name, which no widget inherits, so the check
// fails.
const char* expectedClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
            return "QGroupBox";
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            return "QPushButton";
        case ControlKind::StaticText:
        case ControlKind::Picture:
            return "QLabel";
        case ControlKind::Edit:
            return "QLineEdit";
        case ControlKind::UpDown:
            return "QWidget";
        case ControlKind::AutoRadio:
            return "QRadioButton";
        case ControlKind::DropDownList:
            return "QComboBox";
        case ControlKind::ProgressBar:
            return "QProgressBar";
    }
    return "";
}

TEST_F(QtHost, TheMainWindowIsBuiltFromItsTemplate) {
    showActive(dialog);
    // The template is in dialog units, which depend on the font, so the expected pixels are worked
    // out from the dialog's own font and not written as fixed numbers.
    const DialogBaseUnits base = baseUnitsOf(dialog.font());
    ASSERT_GT(base.x, 0);
    ASSERT_GT(base.y, 0);
    // A fixed size: not resizable.
    const QSize size(dialogUnitsToPixelsX(451, base), dialogUnitsToPixelsY(291, base));
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(dialog.minimumSize(), size);
    EXPECT_EQ(dialog.maximumSize(), size);
    EXPECT_EQ(dialog.windowTitle(), "Lumo Config Ver 1.2");

    for (const ControlTemplate& c : mainDialogTemplate().controls) {
        // Controls that share the "no id" value cannot be looked up by id, so they are left out of
        // the checks.
        if (c.id == kNoControlId) {
            continue;
        }
        SCOPED_TRACE(c.id);
        QWidget* w = dialog.control(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(expectedClass(c.kind))) << w->metaObject()->className();
        EXPECT_EQ(w->objectName(), QString::number(c.id));
        EXPECT_EQ(dialog.isEnabled(c.id), !c.has(style::kDisabled));
        EXPECT_EQ(dialog.isVisible(c.id), !c.has(style::kHidden));
        if (c.kind != ControlKind::DropDownList && c.kind != ControlKind::ProgressBar &&
            c.kind != ControlKind::UpDown) {
            EXPECT_EQ(dialog.text(c.id), c.caption);
        }
        const QRect expected = dialog.toPixels(c.rect);
        const QRect at = w->geometry();
        // The arrows do not sit at their template position but directly after the edit 1002.
        // QRect::right() is the last pixel inside, hence the + 1: an edit at x 10, 30 wide, has
        // right() 39, and the arrows start at 40. Only their top comes from the template.
        EXPECT_EQ(at.topLeft(),
                  c.kind == ControlKind::UpDown
                      ? QPoint(dialog.control(1002)->geometry().right() + 1, expected.top())
                      : expected.topLeft());
        // Only a list's width is compared. For an edit, the template width must equal the edit and
        // the arrows beside it together, so neither can change width alone.
        if (c.kind == ControlKind::DropDownList) {
            EXPECT_EQ(at.width(), expected.width());
        } else if (c.kind == ControlKind::Edit) {
            EXPECT_EQ(at.width() + dialog.control(1003)->width(), expected.width())
                << "narrowed for its arrows";
        } else {
            EXPECT_EQ(at.size(), expected.size());
        }
    }
    // Concretely, with the font's base units.
    EXPECT_EQ(dialog.control(kConnect)->geometry(),
              QRect(dialogUnitsToPixelsX(22, base), dialogUnitsToPixelsY(22, base),
                    dialogUnitsToPixelsX(50, base), dialogUnitsToPixelsY(15, base)));
}

TEST_F(QtHost, ProgramWritesToAnEditRaiseItsChangeNestedInTheWrite) {
    showActive(dialog);
    std::vector<std::string> seen;
    // The text is read inside the handler, so the recorded value shows that the control already
    // holds the new text when the change is raised, before setText returns.
    logic.on_message = [&](const Message& m) {
        if (m.kind == MessageKind::Command && m.code == notification::kChange) {
            seen.push_back(dialog.text(kSpeedEdit));
        }
    };
    dialog.setText(kSpeedEdit, "25");
    EXPECT_EQ(seen, std::vector<std::string>{"25"});
    dialog.setText(kSpeedEdit, "25");
    EXPECT_EQ(seen.size(), 2u) << "the same text raises it again, as on Windows";

    // A disabled widget takes no focus, so the edit is enabled before it is focused and typed
    // into.
    dialog.setEnabled(kSpeedEdit, true);
    auto* edit = widget<QLineEdit>(dialog, kSpeedEdit);
    edit->setFocus();
    edit->clear();
    // Clearing the edit can raise a change of its own; the record is emptied so that only the
    // typed keys count.
    seen.clear();
    QTest::keyClicks(edit, "4x2");
    // The "4" gives one change, the "x" is refused and gives none, and the "2" makes it "42": two
    // changes for three keys.
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "42"})) << "digits only";
    EXPECT_EQ(dialog.focusedControl(), kSpeedEdit);
}

TEST_F(QtHost, DropDownListsSortIgnoringCaseStartEmptyAndReportUserChoicesOnly) {
    showActive(dialog);
    EXPECT_EQ(dialog.listAdd(kPortList, "ttyUSB0"), 0);
    EXPECT_EQ(dialog.listSelection(kPortList), -1) << "Qt would select the first item";
    EXPECT_EQ(dialog.text(kPortList), "");
    // The data is tied to ttyUSB0 while it is at index 0. The three items added next each land in
    // front of it, so it must be found at index 3.
    dialog.listSetItemData(kPortList, 0, 7);
    EXPECT_EQ(dialog.listAdd(kPortList, "COM3"), 0);
    // With case ignored, "com10" and "COM3" first differ at '1' and '3', so com10 goes in front
    // and takes index 0. The order is by character, not by number.
    EXPECT_EQ(dialog.listAdd(kPortList, "com10"), 0);
    EXPECT_EQ(dialog.listAdd(kPortList, "acm0"), 0);
    auto* list = widget<QComboBox>(dialog, kPortList);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        shown << list->itemText(i);
    }
    EXPECT_EQ(shown, (QStringList{"acm0", "com10", "COM3", "ttyUSB0"}));
    EXPECT_EQ(dialog.listItemData(kPortList, 3), 7) << "the data stays with its item";
    EXPECT_EQ(dialog.listFindExact(kPortList, 0, "TTYUSB0"), 3);

    dialog.listSelect(kPortList, 2);
    EXPECT_EQ(dialog.text(kPortList), "COM3");
    dialog.listAdd(kPortList, "a");  // before the selection: it stays on COM3
    EXPECT_EQ(dialog.text(kPortList), "COM3");
    // Adding and selecting from the program must stay silent up to here, so that the single
    // message counted after the key press can only come from the user's choice.
    EXPECT_TRUE(logic.of(MessageKind::Command, kPortList).empty()) << "program changes";

    list->setFocus();
    // Adding "a" moved COM3 from index 2 to 3, so one step down reaches index 4, ttyUSB0.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(logic.of(MessageKind::Command, kPortList).size(), 1u);
    EXPECT_EQ(logic.of(MessageKind::Command, kPortList)[0].code, notification::kSelChange);
    EXPECT_EQ(dialog.text(kPortList), "ttyUSB0");
}

TEST_F(QtHost, ARadioClickClearsItsGroupBeforeTheHandlerAndProgramChecksTouchOneButton) {
    showActive(dialog);
    for (int id = 1005; id <= 1012; ++id) {
        dialog.setEnabled(id, true);
    }
    // One button is checked in each of two groups: 1005 to 1008 form the first, and 1009 belongs
    // to the second.
    dialog.setChecked(1005, true);
    dialog.setChecked(1009, true);
    std::vector<bool> at_handler;
    logic.on_message = [&](const Message& m) {
        // The states are captured while the click is being handled, because checking them after
        // the click would not show whether the old choice was cleared before or after the message.
        if (m.kind == MessageKind::Command && m.control == 1006) {
            at_handler = {dialog.isChecked(1005), dialog.isChecked(1006), dialog.isChecked(1009)};
        }
    };
    clickCentre(dialog.control(1006));
    EXPECT_EQ(at_handler, (std::vector<bool>{false, true, true}))
        << "the other fob is its own group";
    clickCentre(dialog.control(1006));
    EXPECT_TRUE(dialog.isChecked(1006)) << "a second click keeps it chosen";

    // A program check does not clear the rest of the group, so 1006 and 1007 are now both checked.
    dialog.setChecked(1007, true);
    EXPECT_TRUE(dialog.isChecked(1006));
    // Qt's auto-exclusive buttons refuse to uncheck the group's checked button, so this fails if
    // the host leaves the grouping to Qt.
    dialog.setChecked(1006, false);
    dialog.setChecked(1007, false);
    for (int id = 1005; id <= 1008; ++id) {
        EXPECT_FALSE(dialog.isChecked(id)) << "a group can show no choice";
    }
}

TEST_F(QtHost, TheArrowsStepUpNegativeAndDownPositiveAndTakeTheFocusToTheEdit) {
    showActive(dialog);
    dialog.setEnabled(kSpeedEdit, true);
    dialog.setEnabled(kSpeedSpin, true);
    // The focus starts on another control, so finding it on the edit later shows that using the
    // arrows moved it.
    dialog.control(kConnect)->setFocus();
    auto* arrows = static_cast<UpDownControl*>(dialog.control(kSpeedSpin));
    int focus_at_step = 0;
    logic.on_message = [&](const Message& m) {
        if (m.kind == MessageKind::Notify) {
            // Each notification overwrites this value, so the check at the end sees the focus as
            // it was at the last step.
            focus_at_step = dialog.focusedControl();
        }
    };
    clickCentre(arrowOf(arrows, Qt::UpArrow));
    clickCentre(arrowOf(arrows, Qt::DownArrow));
    // The Up and Down keys go to the edit, yet the steps they cause must be reported under the
    // arrows' id, just like the clicks.
    QTest::keyClick(dialog.control(kSpeedEdit), Qt::Key_Up);
    QTest::keyClick(dialog.control(kSpeedEdit), Qt::Key_Down);
    std::vector<int> deltas;
    for (const Message& m : logic.of(MessageKind::Notify, kSpeedSpin)) {
        EXPECT_EQ(m.code, notification::kDeltaPos);
        deltas.push_back(m.delta);
    }
    // Up is -1 and down is 1, first for the two clicks and then for the two keys.
    EXPECT_EQ(deltas, (std::vector<int>{-1, 1, -1, 1}));
    EXPECT_EQ(focus_at_step, kSpeedEdit);
    EXPECT_TRUE(arrowOf(arrows, Qt::UpArrow)->autoRepeat());
}

TEST_F(QtHost, EnterEscAndTheCloseButtonAreRequestsThatDoNotEndTheWindow) {
    showActive(dialog);
    dialog.setEnabled(kSpeedEdit, true);
    dialog.control(kSpeedEdit)->setFocus();
    QTest::keyClick(dialog.control(kSpeedEdit), Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    ASSERT_EQ(logic.of(MessageKind::Command, kIdOk).size(), 1u);
    // Exactly one cancel command is expected, from Esc: close() must arrive as its own Close
    // message and not as a second cancel.
    EXPECT_EQ(logic.of(MessageKind::Command, kIdCancel).size(), 1u);
    EXPECT_EQ(logic.of(MessageKind::Close).size(), 1u);
    EXPECT_TRUE(logic.of(MessageKind::Command, kConnect).empty()) << "no default button";
    // The base class is named because the dialog's own isVisible takes a control id and hides the
    // one without arguments.
    EXPECT_TRUE(dialog.QDialog::isVisible());

    dialog.control(kConnect)->setFocus();
    QTest::keyClick(dialog.control(kConnect), Qt::Key_Return);
    EXPECT_EQ(logic.of(MessageKind::Command, kConnect).size(), 1u) << "the focused button";

    // Only now does the window go away: the logic decides when it ends, and the code given here
    // becomes the dialog's result.
    dialog.endDialog(kIdCancel);
    EXPECT_FALSE(dialog.QDialog::isVisible());
    EXPECT_EQ(dialog.result(), kIdCancel);
}

TEST_F(QtHost, TimersTickWithQtsOwnIdsUntilKilled) {
    showActive(dialog);
    // The id returned is the one that ticks carry and killTimer takes; it need not equal the id
    // asked for, so callers must keep it.
    const TimerId refresh = dialog.setTimer(PORT_REFRESH_TIMER_ID, 20);
    ASSERT_NE(refresh, 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !logic.of(MessageKind::Timer).empty(); }, 2000));
    EXPECT_EQ(logic.of(MessageKind::Timer)[0].timer, refresh);

    // Setting the same timer again must replace the running one. If the first still ran, killing
    // only the second id would leave it ticking, and the wait of 100 ms, five periods, would
    // record it.
    const TimerId again = dialog.setTimer(PORT_REFRESH_TIMER_ID, 20);  // restarted
    dialog.killTimer(again);
    logic.messages.clear();
    QTest::qWait(100);
    EXPECT_TRUE(logic.of(MessageKind::Timer).empty()) << "the first id died with the restart";

    dialog.setTimer(UPLOAD_TIMER_ID, 10);
    // The 10 ms timer is still running when the window finishes, so the 50 ms wait would see its
    // ticks if finishing did not stop them.
    dialog.finish();
    logic.messages.clear();
    QTest::qWait(50);
    EXPECT_TRUE(logic.messages.empty()) << "nothing reaches the logic once the window went";
}

TEST_F(QtHost, TheSystemMenuEntriesAreOfferedInTheContextMenu) {
    EXPECT_TRUE(dialog.hasSystemMenu());
    dialog.appendSystemMenuSeparator();
    dialog.appendSystemMenuItem(IDM_ABOUTBOX, "&About Lumo_config...");
    QMenu* menu = dialog.systemMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isSeparator());
    EXPECT_EQ(menu->actions()[1]->text(), "&About Lumo_config...");
    // Triggering the action stands in for the user choosing it; the entry's command must reach the
    // logic as a system command.
    menu->actions()[1]->trigger();
    ASSERT_EQ(logic.of(MessageKind::SysCommand).size(), 1u);
    EXPECT_EQ(logic.of(MessageKind::SysCommand)[0].command, IDM_ABOUTBOX);
}

// The keyboard reaches the About entry as a Windows window's system menu:
// the context menu opens with the Menu key and with Shift+F10.
TEST_F(QtHost, TheContextMenuOpensFromTheKeyboard) {
    dialog.appendSystemMenuSeparator();
    dialog.appendSystemMenuItem(IDM_ABOUTBOX, "&About Lumo_config...");
    showActive(dialog);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(key);
        // The key goes to the widget that has the focus, as a real one would, so the test also
        // covers the key finding its way from a control to the dialog.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        // Down passes over the separator to the only entry that can be chosen, and Return triggers
        // it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_EQ(logic.of(MessageKind::SysCommand).size(), 1u);
        EXPECT_EQ(logic.of(MessageKind::SysCommand)[0].command, IDM_ABOUTBOX);
        // The record is emptied so that the second key combination must produce its own single
        // command.
        logic.messages.clear();
    }
}

TEST_F(QtHost, AnItemWiderThanItsListShowsWholeInTheOpenedList) {
    const std::string name = "controller_firmware_release_2024_v255.hex";
    dialog.listAdd(kUpdateList, name);
    showActive(dialog);
    auto* list = widget<QComboBox>(dialog, kUpdateList);
    const int width = list->fontMetrics().horizontalAdvance(QString::fromStdString(name));
    // This guards the test itself: if the name fitted the closed list, the check on the opened one
    // would prove nothing.
    EXPECT_GT(width, list->width());
    list->showPopup();
    EXPECT_GT(list->view()->viewport()->width(), width);
    list->hidePopup();
}

// Windows' style opens a list only as wide as its closed field, Fusion's as
// wide as its items: in both, every item shows whole.
TEST_F(QtHost, TheOpenedListShowsItsWidestItemWholeInEveryStyle) {
    dialog.listAdd(kPortList, "ttyUSB0 (CP2102N USB to UART Bridge Controller)");
    showActive(dialog);
    auto* list = widget<QComboBox>(dialog, kPortList);
    for (const char* name : {"Windows", "Fusion"}) {
        // QWidget::setStyle does not take ownership, so the style is owned here, and the list is
        // put back to the default style before the pointer deletes it at the end of the pass.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(name)));
        ASSERT_NE(style, nullptr) << name;
        list->setStyle(style.get());
        list->showPopup();
        // The size hint of the column is the width its widest item asks for, so it must fit into
        // the visible part of the view.
        EXPECT_LE(list->view()->sizeHintForColumn(0), list->view()->viewport()->width()) << name;
        list->hidePopup();
        list->setStyle(nullptr);
    }
}

// The closed list draws the chosen item's field text and nothing more: it
// looks as a list whose item is that text alone, while the item keeps its
// whole text.
TEST_F(QtHost, TheClosedListShowsTheFieldTextOfTheChosenItem) {
    showActive(dialog);
    auto* list = widget<QComboBox>(dialog, kPortList);
    const auto closed = [list] { return list->grab().toImage(); };
    dialog.listAdd(kPortList, "ttyUSB0");
    dialog.listSelect(kPortList, 0);
    // This picture of a list whose item is the bare name is what the later pictures are compared
    // with, pixel for pixel.
    const QImage name_alone = closed();

    dialog.listReset(kPortList);
    dialog.listAdd(kPortList, "ttyACM0 (Lumo USB Serial)");
    // ttyACM0 sorts in front, so the chosen item is at index 1 and a field text kept for the wrong
    // row would show.
    const int index = dialog.listAdd(kPortList, "ttyUSB0 (FT232R USB UART)");
    dialog.listSelect(kPortList, index);
    // The pictures must differ before the field text is set, or the equality checked next would
    // mean nothing.
    EXPECT_NE(closed(), name_alone) << "without its field text the item shows itself";
    dialog.listSetFieldText(kPortList, index, "ttyUSB0");
    EXPECT_EQ(closed(), name_alone);
    dialog.listAdd(kPortList, "pts/3");  // before it: the field text moves with its item
    EXPECT_EQ(closed(), name_alone);
    EXPECT_EQ(dialog.text(kPortList), "ttyUSB0 (FT232R USB UART)");
}

TEST_F(QtHost, ProgressClampsToItsRangeAsWindowsDoes) {
    auto* bar = widget<QProgressBar>(dialog, kProgress);
    dialog.setProgressRange(kProgress, 0, 4);
    // QProgressBar ignores a value outside its range, so without clamping by the host the 9 would
    // leave the bar where it was instead of at 4.
    dialog.setProgressPos(kProgress, 9);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_FALSE(bar->isTextVisible());
}

// Device changes from a pipe: a byte written is a device that came.
class PipeDeviceChanges final : public DeviceChangeSource {
public:
    PipeDeviceChanges() { EXPECT_EQ(::pipe(m_fds), 0); }
    ~PipeDeviceChanges() override {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int waitHandle() const override { return m_fds[0]; }
    std::vector<DeviceChange> takeChanges() override {
        char byte = 0;
        // The read takes one byte, so one call reports one device. It blocks on an empty pipe, so
        // it must be called only once the wait handle is readable.
        if (::read(m_fds[0], &byte, 1) != 1) {
            return {};
        }
        return {{DeviceChange::Action::Arrived, "ttyUSB1"}};
    }
    unsigned settleDelayMs() const override { return settle_ms; }
    void plugIn() { EXPECT_EQ(::write(m_fds[1], "x", 1), 1); }

    unsigned settle_ms = 0;

private:
    int m_fds[2] = {-1, -1};
};

TEST(QtDialogHostDeviceChanges, ReachTheMainWindowAfterTheSettleDelay) {
    for (unsigned settle : {0u, 50u}) {
        QtGraphics graphics;
        PipeDeviceChanges changes;
        changes.settle_ms = settle;
        // The host is given a pointer to the source, which is declared before it and so outlives
        // it.
        QtDialogHost host(graphics, &changes);
        RecordingWindow logic;
        // This runs inside runModal, while the window is open. The wait keeps processing events
        // until the change arrives, and endDialog then lets runModal return kIdOk.
        host.on_open = [&](QtDialog& dialog) {
            changes.plugIn();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !logic.of(MessageKind::DeviceChange).empty(); }, 2000));
            dialog.endDialog(kIdOk);
        };
        EXPECT_EQ(host.runModal(mainDialogTemplate(), logic, nullptr), kIdOk);
        // One byte in the pipe must give exactly one message, with no delay as well as after 50
        // ms.
        EXPECT_EQ(logic.of(MessageKind::DeviceChange).size(), 1u) << settle;
        EXPECT_EQ(logic.of(MessageKind::Destroy).size(), 1u);
    }
}

TEST(UdevMonitorWithoutEvents, NeverBlocks) {
    UdevMonitor monitor;  // with or without udev on this machine
    // With no event pending, the call must return an empty list at once instead of waiting for a
    // device.
    EXPECT_TRUE(monitor.takeChanges().empty());
    EXPECT_EQ(monitor.settleDelayMs(), 0u);
}

}  // namespace
}  // namespace lumo::test
