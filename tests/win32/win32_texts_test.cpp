// Every text the window's logic can show in the connection status, the
// status line and the two lists, measured with the control's own font
// (GetTextExtentPoint32 on WM_GETFONT) against the room the control gives
// it, at scale 1 and at 200 %: the dialog font at twice its size, as a
// screen of 192 dots per inch makes it. Screenshots of the windows go to
// the build folder for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <fstream>

#include "app/about_dialog.h"
#include "app/control_ids.h"
#include "app/window_texts.h"
#include "fakes/recording_graphics.h"
#include "hosts/win32/drop_down_list.h"
#include "hosts/win32/win32_dialog.h"
#include "hosts/win32/win32_dialog_host.h"
#include "hosts/win32/win32_graphics.h"
#include "os/win32/wide_text.h"
#include "support/every_window_text.h"
#include "support/win32_dialog_peer.h"
#include "win32/message_pump.h"

namespace lumo::test {
namespace {

UploadFailure failureOf(UploadSeverity severity) {
    UploadFailure failure;
    failure.severity = severity;
    return failure;
}

using namespace main_ids;

// A dialog with no logic behind it: the controls as the template makes them.
class NoLogic final : public DialogWindow {
public:
    void attach(DialogSurface&) override {}
    bool OnInitDialog() override { return true; }
    MessageResult dispatch(const Message&) override { return {}; }
};

int textWidth(HWND control, const std::string& text) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring wide = toWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

int width(const RECT& r) {
    return r.right - r.left;
}

// The width a control gives its text: a drop-down list the room its closed
// field draws the text in.
int room(HWND control) {
    COMBOBOXINFO list{};
    list.cbSize = sizeof list;
    if (GetComboBoxInfo(control, &list)) {
        return width(listTextRoom(list.rcItem));
    }
    RECT client{};
    GetClientRect(control, &client);
    return client.right - client.left;
}

// The window as the screen shows it, as a bitmap file.
void screenshot(HWND window, const std::string& name) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump();
    CreateDirectoryW(toWide(LUMO_SCREENSHOTS).c_str(), nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD image = static_cast<DWORD>(width * height * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + image;
    std::ofstream out(toWide(std::string(LUMO_SCREENSHOTS) + "/" + name + ".bmp").c_str(),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), image);
    EXPECT_TRUE(out.good()) << name;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
}

DialogTemplate atScale(const DialogTemplate& dialog, int scale) {
    DialogTemplate scaled = dialog;
    scaled.point_size *= scale;
    return scaled;
}

class Win32Texts : public ::testing::TestWithParam<int> {
protected:
    Win32Texts() { host.initCommonControls(); }
    std::string suffix() const { return GetParam() == 1 ? "-100" : "-200"; }
    // The dialog's window, made and shown; null when it could not be made.
    static HWND shown(Win32Dialog& dialog) {
        HWND hwnd = Win32DialogPeer::createModeless(dialog, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        pump();
        return hwnd;
    }

    Win32DialogHost host;
    NoLogic logic;
    const DialogTemplate main = atScale(mainDialogTemplate(), GetParam());
};

TEST_P(Win32Texts, EveryTextTheWindowCanShowFitsItsControl) {
    Win32Dialog dialog(main, logic);
    HWND hwnd = Win32DialogPeer::createModeless(dialog, nullptr);
    ASSERT_NE(hwnd, nullptr);
    const std::vector<WindowText> texts = everyWindowText();
    ASSERT_FALSE(texts.empty());
    for (const WindowText& t : texts) {
        HWND control = GetDlgItem(hwnd, t.control);
        EXPECT_LE(textWidth(control, t.text), room(control))
            << "control " << t.control << " at scale " << GetParam() << ": \"" << t.text << "\"";
    }
    DestroyWindow(hwnd);
    pump();
}

int fontHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// Each item the lists can hold, added as the window adds it: the opened
// list is wide enough for the whole item (the closed list's field text is
// measured above), and its items are as high as their font.
TEST_P(Win32Texts, EveryListItemShowsWholeInTheOpenedList) {
    Win32Dialog dialog(main, logic);
    HWND hwnd = shown(dialog);
    ASSERT_NE(hwnd, nullptr);
    const std::vector<WindowText> texts = everyWindowText();
    for (const WindowText& t : texts) {
        if (t.control == kPortList || t.control == kUpdateList) {
            const int index = dialog.listAdd(t.control, t.full());
            dialog.listSetFieldText(t.control, index, t.text);
        }
    }
    for (int id : {kPortList, kUpdateList}) {
        HWND control = GetDlgItem(hwnd, id);
        SendMessageW(control, CB_SHOWDROPDOWN, TRUE, 0);
        pump();
        COMBOBOXINFO list{};
        list.cbSize = sizeof list;
        ASSERT_TRUE(GetComboBoxInfo(control, &list));
        RECT client{};
        GetClientRect(list.hwndList, &client);
        for (const WindowText& t : texts) {
            if (t.control == id) {
                EXPECT_LE(textWidth(control, t.full()), width(listTextRoom(client)))
                    << "list " << id << " at scale " << GetParam() << ": \"" << t.full() << "\"";
            }
        }
        for (WPARAM which : {static_cast<WPARAM>(-1), WPARAM{0}}) {  // the field, the items
            EXPECT_GE(SendMessageW(control, CB_GETITEMHEIGHT, which, 0), fontHeight(control))
                << "list " << id << " at scale " << GetParam();
        }
        SendMessageW(control, CB_SHOWDROPDOWN, FALSE, 0);
        pump();
    }
    DestroyWindow(hwnd);
    pump();
}

TEST_P(Win32Texts, ScreenshotsOfTheMainWindowAndTheAboutBox) {
    Win32Dialog dialog(main, logic);
    HWND hwnd = shown(dialog);
    ASSERT_NE(hwnd, nullptr);
    screenshot(hwnd, "win32-main-start" + suffix());
    // The lists as the window fills them, the port list drawn with a field
    // text.
    const int port = dialog.listAdd(kPortList, "COM10 (USB Serial Port)");
    dialog.listSetFieldText(kPortList, port, "COM10");
    dialog.listSelect(kPortList, port);
    dialog.listSelect(kUpdateList, dialog.listAdd(kUpdateList, "lumo_v255.hex"));
    screenshot(hwnd, "win32-main-lists" + suffix());
    dialog.setText(kConnectionStatus,
                   connectedText("COM10", "Bootloader: 0102, Device ID: 0A55 Soft: 05").shown);
    dialog.setText(kConnect, "Disconnect");
    screenshot(hwnd, "win32-main-connected" + suffix());
    dialog.setVisible(kStatusLine, false);
    dialog.setVisible(kProgress, true);
    dialog.setProgressRange(kProgress, 0, 100);
    dialog.setProgressPos(kProgress, 40);
    pump();
    screenshot(hwnd, "win32-main-uploading" + suffix());
    dialog.setVisible(kProgress, false);
    dialog.setVisible(kStatusLine, true);
    const std::pair<const char*, ShownText> ends[] = {
        {"finished", uploadStatusText(UploadStatus::Finished)},
        {"not-reconnected", uploadStatusText(UploadStatus::NotReconnected)},
        {"stopped", uploadStoppedText(failureOf(UploadSeverity::Silent))},
        {"damaged", uploadDamagedText(failureOf(UploadSeverity::NotMatching), false)},
        {"left-in-bootloader", uploadDamagedText(failureOf(UploadSeverity::Incomplete), true)},
        {"erase-unconfirmed", uploadStatusText(UploadStatus::EraseUnconfirmed)},
    };
    for (const auto& [name, text] : ends) {
        dialog.setText(kStatusLine, text.shown);
        pump();
        screenshot(hwnd, std::string("win32-main-end-") + name + suffix());
    }

    Win32Graphics graphics;
    RecordingOpener opener;
    CAboutDlg about_logic(graphics, opener);
    const DialogTemplate about_template = atScale(aboutDialogTemplate(), GetParam());
    Win32Dialog about(about_template, about_logic);
    HWND box = Win32DialogPeer::createModeless(about, hwnd);
    ASSERT_NE(box, nullptr);
    ShowWindow(box, SW_SHOW);
    pump();
    screenshot(box, "win32-about" + suffix());
    DestroyWindow(box);
    DestroyWindow(hwnd);
    pump();
}

INSTANTIATE_TEST_SUITE_P(AtScale, Win32Texts, ::testing::Values(1, 2));

}  // namespace
}  // namespace lumo::test
