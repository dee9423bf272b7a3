// The window's settings files: the system menu saves the controller's
// settings to a backup and restores them from one, with lumo-cli's format and
// checks, and offers the choice of the update file's settings for an upload.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "app/settings_backup_dialogs.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"
#include "update/settings_backup.h"

namespace lumo::test {
namespace {

using namespace main_ids;
using Block = std::array<std::uint8_t, 12>;

// Content for the update file of the menu test, which needs an upload that can be started and run
// to its end.
constexpr const char* kV9 =
    ":020000040000FA\n:0410000011121314A2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";

// The simulated controller's block: version 5, fob1 2, fob2 3, remote 0x21, 25 mph.
Block block(std::uint8_t fob1, std::uint8_t fob2, std::uint8_t remote, std::uint8_t speed) {
    // The version and the last seven bytes are fixed, so every comparison with block(...) also
    // checks that saving, clicking and restoring leave those bytes alone.
    return {5, fob1, fob2, remote, speed, 0x11, 0x22, 0, 0, 0, 0, 0x33};
}

// Gives the settings a form that can be compared with block(...) and the simulated controller. The
// copy takes the first 12 bytes as they lie in memory, so SettingsBlock must stay trivially
// copyable and at least that long.
Block bytesOf(const SettingsBlock& settings) {
    Block bytes{};
    std::memcpy(bytes.data(), &settings, bytes.size());
    return bytes;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, so a missing backup shows up as a failed comparison or parse.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes the first occurrence only. If `from` is missing, the test is marked failed and the text
// comes back unchanged: replace() at npos would throw, and an unnoticed miss would leave a test
// working on a good backup it believes altered.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class SettingsFiles : public ::testing::Test {
protected:
    // Tests of this fixture start connected with the settings read. Those that need a fault before
    // Connect, or no connection, build their own WindowRig instead.
    void SetUp() override { rig.connect(); }

    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    // The person picks `path` in the save dialog; `replaces`: it was there,
    // and they agreed to replace it.
    void save(const std::string& path, bool replaces = false) {
        // The choice must be queued before the menu entry is chosen, because the dialog is
        // answered during that call. An empty queue counts as a cancelled dialog.
        rig.file_dialogs.choices.push_back(ChosenFile{path, replaces});
        EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_SAVE_SETTINGS));
    }
    void restore(const std::string& path) {
        rig.file_dialogs.choices.push_back(ChosenFile{path, false});
        EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_RESTORE_SETTINGS));
    }
    // A backup of the controller as it is now, saved by the window.
    std::string savedBackup(const std::string& name) {
        // The file stays in the folder after its text is returned, so a test can restore it as it
        // is or write an altered copy.
        save(file(name));
        return readText(file(name));
    }
    // The status line holds a short message, the tooltip the full one with path and reason; the
    // tests check both, since they are worded separately.
    std::string status() const { return rig.dialog.text(kStatusLine); }
    std::string statusTip() const { return rig.dialog.toolTip(kStatusLine); }

    // Declared before rig, so the folder is destroyed after the window that reads and writes files
    // in it.
    TempFolder folder;
    WindowRig rig;
};

TEST_F(SettingsFiles, SaveWritesTheBackupOfWhatTheControllerHoldsNow) {
    // The click changes the controller after Connect, from mode 2 to 3. The backup must therefore
    // hold block(3, 3, ...), not the settings of the connection.
    rig.dialog.click(1007);  // fob 1: mode 3
    save(file("customer.json"));
    // at() throws if no dialog was asked for, which ends the test there instead of reading past
    // the end.
    const ScriptedFileDialogs::Asked& asked = rig.file_dialogs.asked.at(0);
    EXPECT_TRUE(asked.to_save);
    EXPECT_EQ(asked.owner, &rig.dialog);
    EXPECT_EQ(asked.question.title, "Save settings");
    EXPECT_EQ(asked.question.filter, "Settings backup (*.json)");
    EXPECT_EQ(asked.question.pattern, "*.json");
    EXPECT_EQ(asked.question.extension, "json");
    EXPECT_EQ(asked.question.suggested_name, "lumo-settings-0A55.json");

    Backup saved;
    std::string error;
    ASSERT_TRUE(readBackup(readText(file("customer.json")), saved, error)) << error;
    EXPECT_EQ(saved.device_id, "0A55");
    // The backup carries the settings twice, as a block and as raw bytes, and both must give the
    // same 12 bytes.
    EXPECT_EQ(bytesOf(saved.block), block(3, 3, 0x21, 25));
    EXPECT_EQ(bytesOf(*saved.raw), block(3, 3, 0x21, 25));
    EXPECT_EQ(status(), "Settings saved to customer.json");
    // With start position 0, rfind can match only at the beginning, so this means "starts with".
    // What stands between this part and the next one is not checked.
    EXPECT_EQ(statusTip().rfind("The settings of ", 0), 0u) << statusTip();
    EXPECT_NE(statusTip().find(" were saved to " + file("customer.json")), std::string::npos);
}

TEST_F(SettingsFiles, SaveNeverOverwritesWhatThePersonDidNotAgreeToReplace) {
    const std::string path = file("taken.json");
    folder.write("taken.json", "the workshop's notes\n");
    save(path, false);  // the name was taken after the dialog closed
    EXPECT_EQ(readText(path), "the workshop's notes\n");
    EXPECT_EQ(status(), "The settings could not be saved");
    EXPECT_EQ(statusTip(), "The settings could not be saved: " + path +
                               " exists already: choose another name, nothing is overwritten");

    // Same path and same existing file: the agreement passed along with the choice is all that
    // differs from the refused save.
    save(path, true);  // the dialog asked, and the person said yes
    Backup saved;
    std::string error;
    EXPECT_TRUE(readBackup(readText(path), saved, error)) << error;
    EXPECT_EQ(status(), "Settings saved to taken.json");
    // The folder holds just taken.json if the save cleaned up after itself; a second entry would
    // be a leftover of the replacing write.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
}

TEST_F(SettingsFiles, ACancelledDialogChangesNothing) {
    const std::string before = status();
    // No choice is queued, so both dialogs come back cancelled. Both must still have been asked,
    // the save first and the restore second.
    EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_SAVE_SETTINGS));
    EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_RESTORE_SETTINGS));
    EXPECT_EQ(rig.file_dialogs.asked.size(), 2u);
    EXPECT_FALSE(rig.file_dialogs.asked[1].to_save);
    EXPECT_EQ(rig.file_dialogs.asked[1].question.title, "Restore settings");
    EXPECT_EQ(status(), before);
    EXPECT_TRUE(rig.settingsWrites().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SettingsFiles, SaveThatCannotReadTheSettingsSaysSoAndWritesNothing) {
    // Set after SetUp has connected, so the window already has settings to show. The save must
    // fail all the same, because it reads the controller afresh and does not fall back on the
    // window's copy.
    rig.model.faults().silent = true;
    save(file("customer.json"));
    EXPECT_FALSE(std::filesystem::exists(file("customer.json")));
    EXPECT_EQ(status(), "Not saved: the settings could not be read");
    EXPECT_EQ(statusTip(),
              "Not saved: the controller's settings could not be read; nothing was written: try "
              "again");
}

TEST_F(SettingsFiles, RestoreWritesTheCustomersChoicesBackAndShowsTheReadBack) {
    savedBackup("customer.json");
    rig.dialog.click(1007);  // fob 1: mode 3
    rig.dialog.click(1012);  // fob 2: mode 4
    // The clicks have reached the controller, so the backup's modes 2 and 3 now differ from what
    // it holds and the restore has something to change.
    ASSERT_EQ(rig.controllerSettings(), block(3, 4, 0x21, 25));
    restore(file("customer.json"));
    EXPECT_EQ(rig.controllerSettings(), block(2, 3, 0x21, 25));
    EXPECT_TRUE(rig.dialog.isChecked(1006)) << "fob 1 shows mode 2";
    EXPECT_FALSE(rig.dialog.isChecked(1007));
    EXPECT_TRUE(rig.dialog.isChecked(1011)) << "fob 2 shows mode 3";
    // ReadEPROM in the header shows that the window's frame is the read-back; the frame that was
    // sent carries WriteEPROM.
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).header, CommandData::ReadEPROM);
    EXPECT_EQ(status(), "Settings restored from customer.json");
    EXPECT_EQ(statusTip(), "The settings from " + file("customer.json") +
                               " were written to the controller and read back");
    EXPECT_TRUE(rig.dialog.questions.empty()) << "the same controller is not asked about";
}

TEST_F(SettingsFiles, RestoreRefusesWhatIsNoBackupOfItsOwnAndWritesNothing) {
    const std::string good = savedBackup("good.json");
    struct Case {
        const char* what;
        std::string content;
        std::string shown;
        std::string reason;
    };
    // The cases run from unreadable text to a valid backup that is merely too big. replaced() hits
    // the first value of 2, which is fob 1's, as the reason text confirms. The 1 << 20 spaces
    // (1,048,576 bytes) after a good backup are valid JSON white space, so only the size limit can
    // refuse that file.
    const Case cases[] = {
        {"not JSON", "fob1=2\n", "Not restored: bad.json is not a backup",
         "not JSON, or cut short"},
        {"not a backup", "{\"version\": 5}", "Not restored: bad.json is not a backup",
         "not a settings backup of lumo-cli"},
        {"a fob mode out of range", replaced(good, "\"value\": 2", "\"value\": 7"),
         "Not restored: bad.json holds a setting out of range",
         "bad value in 'fob1=7': fob1 takes a mode from 1 to 4"},
        {"more than 1 MiB", good + std::string(1 << 20, ' '),
         "Not restored: bad.json is larger than 1 MiB", "is larger than 1 MiB, not a backup"},
    };
    // Moves the controller to mode 3, away from the backup's mode 2, so an unwanted restore would
    // show in the last check. The click writes settings itself, so the writes are counted after
    // it.
    rig.dialog.click(1007);
    const std::size_t writes = rig.settingsWrites().size();
    for (const Case& c : cases) {
        const std::string path = folder.write("bad.json", c.content).string();
        restore(path);
        EXPECT_EQ(status(), c.shown) << c.what;
        EXPECT_NE(statusTip().find(c.reason), std::string::npos) << c.what << ": " << statusTip();
        EXPECT_NE(statusTip().find(path), std::string::npos) << c.what << ": " << statusTip();
        EXPECT_NE(statusTip().find("nothing was written"), std::string::npos) << c.what;
        EXPECT_EQ(rig.settingsWrites().size(), writes) << c.what;
    }
    restore(file("gone.json"));
    EXPECT_EQ(status(), "Not restored: gone.json is not found");
    EXPECT_EQ(statusTip(), file("gone.json") + " is not found, not a backup; nothing was written");
    EXPECT_EQ(rig.controllerSettings(), block(3, 3, 0x21, 25));
}

TEST_F(SettingsFiles, ABackupOfAnotherControllerIsRestoredOnlyWhenThePersonSaysSo) {
    // Only the device id is altered; the settings stay valid, so nothing but the id can stop this
    // restore.
    const std::string other =
        replaced(savedBackup("mine.json"), "\"device_id\": \"0A55\"", "\"device_id\": \"0B12\"");
    const std::string path = folder.write("other.json", other).string();
    rig.dialog.click(1007);
    const std::size_t writes = rig.settingsWrites().size();

    rig.dialog.answers = {false};
    restore(path);
    ASSERT_EQ(rig.dialog.questions.size(), 1u);
    EXPECT_EQ(rig.dialog.questions[0],
              "other.json was made on a controller with device id 0B12, this one has 0A55.\n\n"
              "Restore its settings to this controller all the same?");
    // The question comes before the write: after a no, the number of writes is the same as before.
    EXPECT_EQ(rig.settingsWrites().size(), writes);
    EXPECT_EQ(status(), "Not restored: the backup is of device id 0B12");
    EXPECT_EQ(statusTip(), path +
                               " was made on a controller with device id 0B12, this one has "
                               "0A55: nothing was written");

    // The restore below asks the second question of this test, and the second entry answers it
    // with yes.
    rig.dialog.answers = {false, true};
    restore(path);
    EXPECT_EQ(rig.controllerSettings(), block(2, 3, 0x21, 25));
    EXPECT_EQ(status(), "Settings restored from other.json");

    // The same device id in small letters is the same controller.
    const std::string lower = folder.write("lower.json", replaced(other, "0B12", "0a55")).string();
    restore(lower);
    // Still two questions, one for each earlier restore that asked: this restore went through
    // without a third.
    EXPECT_EQ(rig.dialog.questions.size(), 2u);
    EXPECT_EQ(status(), "Settings restored from lower.json");
}

TEST_F(SettingsFiles, ARestoreTheControllerHoldsOtherwiseShowsWhatItHolds) {
    savedBackup("customer.json");
    rig.model.faults().stores_other_speed = true;  // a worn cell: one mph more
    restore(file("customer.json"));
    // Nothing was changed between backup and restore, so the 26 comes from the restore's own
    // write. Settings equal to those already held are therefore written too, not skipped.
    EXPECT_EQ(rig.controllerSettings(), block(2, 3, 0x21, 26));
    EXPECT_EQ(rig.dialog.text(kSpeedEdit), "26");
    EXPECT_EQ(status(), "The controller kept other settings");
    EXPECT_EQ(statusTip(),
              "The controller holds other settings than were written (speed: 25 mph written, 26 "
              "mph held): the window shows what it holds");
}

TEST_F(SettingsFiles, ARestoreTheControllerRefusesSaysSoAndKeepsThePanel) {
    savedBackup("customer.json");
    // The click must come before the fault is set, or it would be refused as well and the
    // controller would stay at mode 2, the backup's own value.
    rig.dialog.click(1007);
    rig.model.faults().refuse_eeprom_writes = true;
    restore(file("customer.json"));
    EXPECT_EQ(rig.controllerSettings(), block(3, 3, 0x21, 25));
    // The panel goes on showing mode 3, which the controller still holds, and not mode 2 from the
    // backup that was refused.
    EXPECT_TRUE(rig.dialog.isChecked(1007));
    EXPECT_EQ(status(), "The settings could not be restored");
    EXPECT_EQ(statusTip(), "The controller did not take the settings from " +
                               file("customer.json") + ": try again");
}

// Where the settings did not arrive at Connect, the controller's own bytes
// of the block are not known: a restore would write zeros over them.
TEST(SettingsFilesUnread, RestoreWaitsForTheControllersSettings) {
    TempFolder folder;
    WindowRig rig;
    // Has to be set before connect(), which is when the settings are read; the SettingsFiles
    // fixture would already have connected.
    rig.model.faults().no_eeprom_reply = true;
    rig.connect();
    // A file is ready to be picked, so the restore stops because of the unread settings and not
    // because of a cancelled dialog.
    rig.file_dialogs.choices.push_back(ChosenFile{(folder.path() / "any.json").string(), false});
    EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_RESTORE_SETTINGS));
    EXPECT_TRUE(rig.file_dialogs.asked.empty()) << "no file is asked for";
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "The controller's settings could not be read: Disconnect and Connect again to retry");
    EXPECT_TRUE(rig.settingsWrites().empty());
}

TEST(SettingsFilesMenu, SaveAndRestoreAreOfferedOnlyConnectedAndNotUploading) {
    TempFolder folder;
    WindowRig rig({}, {{"a.hex", folder.write("a.hex", kV9)}});
    const unsigned entries[] = {IDM_SAVE_SETTINGS, IDM_RESTORE_SETTINGS};
    // Returns whether both entries are enabled, and fails the test if they disagree: with one on
    // and one off, `all` and `none` both end up false.
    auto offered = [&rig, &entries] {
        bool all = true;
        bool none = true;
        for (unsigned entry : entries) {
            const bool on = rig.dialog.disabled_menu_items.count(entry) == 0;
            all = all && on;
            none = none && !on;
        }
        EXPECT_TRUE(all || none);
        return all;
    };
    EXPECT_FALSE(offered()) << "not connected";
    // Choosing from the menu respects a disabled entry and returns false. systemCommand, used
    // further down, delivers the command regardless, so there the window itself has to refuse it.
    EXPECT_FALSE(rig.dialog.chooseSystemMenuItem(IDM_SAVE_SETTINGS));
    rig.connect();
    EXPECT_TRUE(offered());
    rig.dialog.click(kLoad);
    ASSERT_TRUE(rig.uploading());
    EXPECT_FALSE(offered()) << "uploading";
    // A command that comes all the same does nothing while the upload runs.
    rig.file_dialogs.choices.push_back(ChosenFile{(folder.path() / "x.json").string(), false});
    rig.dialog.systemCommand(IDM_SAVE_SETTINGS);
    EXPECT_TRUE(rig.file_dialogs.asked.empty());
    rig.runUpload();
    EXPECT_TRUE(offered()) << "the upload ended, reconnected";
    rig.dialog.click(kConnect);  // Disconnect
    EXPECT_FALSE(offered());
    rig.dialog.systemCommand(IDM_RESTORE_SETTINGS);
    EXPECT_TRUE(rig.file_dialogs.asked.empty());
}

TEST(SettingsFilesMenu, TheUpdateFilesSettingsAreAChoiceOffByDefaultWithItsCheckMark) {
    WindowRig rig;
    EXPECT_FALSE(WindowPeer::usesFileSettings(rig.window));
    EXPECT_EQ(rig.dialog.checked_menu_items.count(IDM_USE_FILE_SETTINGS), 0u);
    // Each choice flips the setting, and the check mark must follow it. Three rounds leave it on,
    // so the new window below would show it if the choice were shared or kept.
    for (const bool expected : {true, false, true}) {
        EXPECT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_USE_FILE_SETTINGS)) << "also unconnected";
        EXPECT_EQ(WindowPeer::usesFileSettings(rig.window), expected);
        EXPECT_EQ(rig.dialog.checked_menu_items.count(IDM_USE_FILE_SETTINGS), expected ? 1u : 0u);
    }
    // A new window starts with it off.
    WindowRig next;
    EXPECT_FALSE(WindowPeer::usesFileSettings(next.window));
}

TEST(SettingsFilesMenu, WithoutFileDialogsOnlyTheChoiceIsOffered) {
    FakeClock clock;
    WindowRig rig;
    // Must happen before bare_window is built from these services: the rig's own window already
    // exists with file dialogs, so a second window is needed for the test.
    rig.services.file_dialogs = nullptr;
    ROviderevidIri bare_window(rig.services);
    HeadlessDialog bare(mainDialogTemplate(), bare_window, clock);
    bare.open();
    // The menu must end with the choice; the loop then makes sure that neither file command was
    // added anywhere in it.
    EXPECT_EQ(bare.system_menu.back().first, IDM_USE_FILE_SETTINGS);
    for (const auto& [command, text] : bare.system_menu) {
        EXPECT_NE(command, IDM_SAVE_SETTINGS) << text;
        EXPECT_NE(command, IDM_RESTORE_SETTINGS) << text;
    }
}

}  // namespace
}  // namespace lumo::test
