// The settings files through the Qt host's real widgets: the system menu's
// entries in the window's context menu, greyed out and checked as the logic
// says, saving and restoring against the simulated controller on a real
// pseudo-terminal; and the real QFileDialog and question box as a person
// answers them.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <fstream>

#include "app/main_window.h"
#include "app/settings_backup_dialogs.h"
#include "fakes/captured_diagnostics.h"
#include "fakes/scripted_file_dialogs.h"
#include "hosts/qt/qt_dialog_host.h"
#include "hosts/qt/qt_file_dialogs.h"
#include "hosts/qt/qt_graphics.h"
#include "os/posix/posix_file_writer.h"
#include "os/posix/posix_serial_line.h"
#include "qt_fixture.h"
#include "sim/pty_server.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// The action of the context menu whose text is `text`; null when none.
QAction* entry(QMenu* menu, const char* text) {
    // The match is on the raw action text, so callers must include the mnemonic ampersand: "Sa&ve
    // settings..." is found, "Save settings..." is not.
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromUtf8(text)) {
            return action;
        }
    }
    return nullptr;
}

// Runs `answer` on the modal dialog of type T that opens next, as a person
// answers it once it is shown.
template <typename T>
void whenShown(std::function<void(T&)> answer) {
    // Must be called before the code that opens the dialog, since that call blocks until the
    // dialog closes. Nothing happens here yet: the timer fires inside the dialog's own event loop.
    // The lambda holds its own copy of `answer`, because this function has returned by then.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // The cast gives null both when no modal dialog is up and when the active one is of
        // another type, so the poll simply goes on until a T is on top.
        if (auto* shown = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before answering: in an event loop nested inside `answer` the timer would
            // otherwise fire again and answer a second time.
            poll->stop();
            answer(*shown);  // may run a modal loop of its own
            // Deleted later, not at once, because this code runs inside the timer's own timeout
            // signal.
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// The name typed into the dialog's file name field, as a person types it.
void typeName(QFileDialog& shown, const QString& name) {
    // "fileNameEdit" is the object name inside Qt's own widget-based file dialog; a native
    // platform dialog has no such child. The assertion then leaves only this helper, not the
    // calling test.
    auto* field = shown.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

// Members are built from top to bottom and destroyed in reverse, so the order matters: the window
// is given the services declared above it, and the dialog, which uses the window and the graphics,
// comes last and goes first.
class QtSettingsFiles : public ::testing::Test {
protected:
    // This body runs once all members exist, so the port list is filled after the window and
    // dialog are built but before a test shows the dialog.
    QtSettingsFiles() { ports.entries = {{controller.slaveName(), "Simulated Lumo Controller"}}; }

    // Returns a copy taken from the simulated controller, so each call is a fresh look at what it
    // holds and not at what the window shows. Index 1 is the mode of key fob 1.
    std::array<std::uint8_t, 12> controllerSettings() {
        return controller.withModel([](sim::ControllerModel& m) { return m.settings(); });
    }
    // The context menu as it opens now.
    QMenu* menu() { return dialog.systemMenu(); }

    sim::SimulatedController controller{sim::ControllerOptions{}};
    TempFolder folder;
    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    FixedPortList ports;
    ListedUpdateFiles files;
    QtGraphics graphics;
    RecordingOpener opener;
    QtDialogHost host{graphics};
    ScriptedFileDialogs file_dialogs;
    PosixFileWriter writer;
    ROviderevidIri window{WindowServices{DeviceContext{lines, clock, diagnostics},
                                         ports,
                                         host,
                                         files,
                                         PortNaming::deviceNames(),
                                         graphics,
                                         opener,
                                         nullptr,
                                         {},
                                         {},
                                         &file_dialogs,
                                         &writer}};
    QtDialog dialog{mainDialogTemplate(), window, graphics, nullptr};
};

TEST_F(QtSettingsFiles, TheContextMenuSavesAndRestoresTheControllersSettings) {
    ASSERT_TRUE(controller.ok()) << controller.error();
    showActive(dialog);
    QMenu* before = menu();
    ASSERT_NE(entry(before, "Sa&ve settings..."), nullptr);
    ASSERT_NE(entry(before, "Res&tore settings..."), nullptr);
    EXPECT_FALSE(entry(before, "Sa&ve settings...")->isEnabled()) << "not connected";
    EXPECT_FALSE(entry(before, "Res&tore settings...")->isEnabled());

    clickCentre(dialog.control(kConnect));
    const std::string path = (folder.path() / "customer.json").string();
    // The scripted answer has to be queued before the action is triggered, as the save asks for
    // its file within trigger().
    file_dialogs.choices.push_back(ChosenFile{path, false});
    // The menu is asked for again, because the entries' enabled state has changed since `before`
    // was taken.
    QAction* save = entry(menu(), "Sa&ve settings...");
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    ASSERT_EQ(file_dialogs.asked.size(), 1u);
    EXPECT_EQ(file_dialogs.asked[0].owner, &dialog);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dialog.text(kStatusLine), "Settings saved to customer.json");

    // Moves the controller away from the saved state, so that the restore has something to undo:
    // the file holds mode 2, the controller now has mode 3, and mode 2 must come back.
    clickCentre(dialog.control(kFob1First + 2));  // fob 1: mode 3
    ASSERT_EQ(controllerSettings()[1], 3);
    file_dialogs.choices.push_back(ChosenFile{path, false});
    entry(menu(), "Res&tore settings...")->trigger();
    EXPECT_EQ(controllerSettings()[1], 2);
    // Modes count from 1 and buttons from 0, so mode 2 is the button at kFob1First + 1.
    EXPECT_TRUE(dialog.isChecked(kFob1First + 1));
    EXPECT_EQ(dialog.text(kStatusLine), "Settings restored from customer.json");
}

TEST_F(QtSettingsFiles, TheChoiceOfTheFilesSettingsCarriesItsCheckMark) {
    showActive(dialog);
    QAction* choice = entry(menu(), "&Use the update file's settings");
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isEnabled());
    EXPECT_TRUE(choice->isCheckable());
    EXPECT_FALSE(choice->isChecked());
    // Each trigger flips the choice, and the menu is fetched anew after it so that the check mark
    // read is the current one: off, on, off.
    choice->trigger();
    EXPECT_TRUE(entry(menu(), "&Use the update file's settings")->isChecked());
    entry(menu(), "&Use the update file's settings")->trigger();
    EXPECT_FALSE(entry(menu(), "&Use the update file's settings")->isChecked());
}

TEST_F(QtSettingsFiles, TheFileDialogAsksWithTheTitleAndFilterAndAddsTheExtension) {
    showActive(dialog);
    QtFileDialogs dialogs;
    const FileQuestion question = saveSettingsQuestion("0A55");
    std::string title, filter, suffix;
    bool saving = false;
    const QString typed = QString::fromStdString((folder.path() / "typed").string());
    // The answer copies what it sees into locals, to be checked once the call below has returned.
    // Capturing them by reference works because that call blocks while the dialog is open.
    whenShown<QFileDialog>([&](QFileDialog& shown) {
        title = shown.windowTitle().toStdString();
        filter = shown.nameFilters().join("|").toStdString();
        suffix = shown.defaultSuffix().toStdString();
        saving = shown.acceptMode() == QFileDialog::AcceptSave;
        EXPECT_EQ(shown.parentWidget(), &dialog);
        typeName(shown, typed);
        // Invoked by name because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(&shown, "accept");
    });
    const std::optional<ChosenFile> chosen = dialogs.askFileToSave(dialog, question);
    EXPECT_EQ(title, "Save settings");
    EXPECT_EQ(filter, "Settings backup (*.json)");
    EXPECT_EQ(suffix, "json");
    EXPECT_TRUE(saving);
    ASSERT_TRUE(chosen.has_value());
    // The name was typed without an extension, so "typed" comes back as "typed.json" through the
    // default suffix. No such file exists, hence `replaces` is false.
    EXPECT_EQ(chosen->path, (folder.path() / "typed.json").string());
    EXPECT_FALSE(chosen->replaces);

    whenShown<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
    EXPECT_FALSE(dialogs.askFileToOpen(dialog, restoreSettingsQuestion()).has_value());
}

TEST_F(QtSettingsFiles, AFileThatIsThereIsTakenOnlyOnceThePersonAgreedToReplaceIt) {
    showActive(dialog);
    QtFileDialogs dialogs;
    const std::string there = folder.write("there.json", "{}").string();
    bool asked = false;
    whenShown<QFileDialog>([&](QFileDialog& shown) {
        // Armed before accept(), which opens the question box and does not return until it is
        // answered. The outer answer is therefore still running while this inner one clicks Yes.
        whenShown<QMessageBox>([&](QMessageBox& question) {
            asked = true;
            question.button(QMessageBox::Yes)->click();
        });
        typeName(shown, QString::fromStdString(there));
        QMetaObject::invokeMethod(&shown, "accept");
    });
    const std::optional<ChosenFile> chosen =
        dialogs.askFileToSave(dialog, saveSettingsQuestion("0A55"));
    // Without this check, a dialog that took the existing file without asking could go unnoticed.
    EXPECT_TRUE(asked);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path, there);
    EXPECT_TRUE(chosen->replaces);
}

TEST_F(QtSettingsFiles, TheQuestionBoxAnswersNoUnlessThePersonSaysYes) {
    showActive(dialog);
    struct Case {
        QMessageBox::StandardButton clicked;  // NoButton: Esc
        bool yes;
    };
    // Each round arms a new answer and starts with fresh locals, so the text and default button
    // checked below come from that round's box.
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false},
                         Case{QMessageBox::NoButton, false}}) {
        QString text;
        bool no_is_default = false;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            text = box.text();
            // The default button is the one Enter presses, so a hasty Enter also means No.
            no_is_default = box.defaultButton() == box.button(QMessageBox::No);
            if (c.clicked == QMessageBox::NoButton) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                box.button(c.clicked)->click();
            }
        });
        EXPECT_EQ(dialog.askYesNo("Restore it all the same?"), c.yes);
        EXPECT_EQ(text, "Restore it all the same?");
        EXPECT_TRUE(no_is_default);
    }
}

}  // namespace
}  // namespace lumo::test
