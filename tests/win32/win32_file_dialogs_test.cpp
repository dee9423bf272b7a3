// The Win32 host's file dialogs under wine: the common dialog's parameters as
// the question asks for them, and the real Save dialog answered as a person
// answers it, the working folder kept whatever folder it showed.
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <filesystem>

#include "app/settings_backup_dialogs.h"
#include "fakes/headless_dialog.h"
#include "hosts/win32/win32_file_dialogs.h"
#include "os/win32/wide_text.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

TEST(Win32FileDialogs, TheParametersAskAsTheQuestionDoes) {
    const FileDialogParameters save(nullptr, saveSettingsQuestion("0A55"), true);
    EXPECT_EQ(save.dialog.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(std::wstring(save.dialog.lpstrTitle), L"Save settings");
    const std::wstring filter(save.dialog.lpstrFilter, save.filter.size());
    EXPECT_EQ(filter, std::wstring(L"Settings backup (*.json)\0*.json\0\0", 33));
    EXPECT_EQ(std::wstring(save.dialog.lpstrDefExt), L"json");
    EXPECT_EQ(std::wstring(save.dialog.lpstrFile), L"lumo-settings-0A55.json");
    EXPECT_GE(save.dialog.nMaxFile, 32768u) << "room for a long path";
    const DWORD kept = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    EXPECT_EQ(save.dialog.Flags & (kept | OFN_OVERWRITEPROMPT), kept | OFN_OVERWRITEPROMPT);

    const FileDialogParameters open(nullptr, restoreSettingsQuestion(), false);
    EXPECT_EQ(std::wstring(open.dialog.lpstrTitle), L"Restore settings");
    EXPECT_EQ(std::wstring(open.dialog.lpstrFile), L"");
    EXPECT_EQ(open.dialog.Flags & (kept | OFN_FILEMUSTEXIST), kept | OFN_FILEMUSTEXIST);
    EXPECT_EQ(open.dialog.Flags & OFN_OVERWRITEPROMPT, 0u);
}

struct NoLogic final : DialogWindow {
    void attach(DialogSurface&) override {}
    bool OnInitDialog() override { return true; }
    MessageResult dispatch(const Message&) override { return {}; }
};

// The name the person types into the open Save dialog, then OK; from a timer
// of this thread, as the dialog runs its own loop.
std::wstring typed_name;
bool dialog_seen = false;

void CALLBACK answerSaveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND shown = FindWindowW(nullptr, L"Save settings");
    if (shown == nullptr) {
        return;  // not open yet: the timer comes again
    }
    KillTimer(nullptr, timer);
    dialog_seen = true;
    HWND name = GetDlgItem(shown, cmb13);
    if (name == nullptr) {
        name = GetDlgItem(shown, edt1);
    }
    SetWindowTextW(name, typed_name.c_str());
    PostMessageW(shown, WM_COMMAND, IDOK, 0);
}

TEST(Win32FileDialogs, TheSaveDialogGivesTheTypedNameWithItsExtensionAndKeepsTheFolder) {
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    typed_name = (folder.path() / "typed").wstring();
    dialog_seen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, answerSaveDialog);
    // An owner that is no Win32 dialog: the dialog has none.
    FakeClock clock;
    NoLogic logic;
    HeadlessDialog owner(mainDialogTemplate(), logic, clock);
    Win32FileDialogs dialogs;
    const std::optional<ChosenFile> chosen =
        dialogs.askFileToSave(owner, saveSettingsQuestion("0A55"));
    KillTimer(nullptr, timer);
    ASSERT_TRUE(dialog_seen);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(std::filesystem::path(toWide(chosen->path)), folder.path() / "typed.json");
    EXPECT_FALSE(chosen->replaces);
    EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace lumo::test
