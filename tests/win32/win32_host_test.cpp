// The Win32 host on real windows under wine: the main window built from its
// template, driven with the window messages a user's clicks, keys and
// choices send, with a controller played by the simulator's model behind a
// scripted line, and the About box opened from the system menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/control_ids.h"
#include "app/resources.h"
#include "platform/win32/dialog_template_builder.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_dialog.h"
#include "platform/win32/win32_dialog_host.h"
#include "platform/win32/win32_graphics.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

class Win32Host : public ::testing::Test {
protected:
    Win32Host() {
        rig.ports.entries = {{"COM3", "\\Device\\Serial0"}, {"COM10", "\\Device\\VCP0"}};
        rig.device.script->present_paths = {"\\\\.\\COM10"};
        host.initCommonControls();
        hwnd = dialog.createModeless(nullptr);
        ShowWindow(hwnd, SW_SHOW);
        pump();
    }
    ~Win32Host() override {
        DestroyWindow(hwnd);
        pump();
    }

    HWND item(int id) const { return GetDlgItem(hwnd, id); }
    std::string text(int id) const { return dialog.text(id); }
    void click(int id) {
        SendMessageW(item(id), BM_CLICK, 0, 0);
        pump();
    }
    void key(int id, WPARAM vk) {
        SetFocus(item(id));
        SendMessageW(item(id), WM_KEYDOWN, vk, 0);
        SendMessageW(item(id), WM_KEYUP, vk, 0);
        pump();
    }

    WindowRig rig{{}, {}, PortNaming::comNumbers()};
    Win32Graphics graphics;
    Win32DialogHost host;
    ROviderevidIri window{WindowServices{rig.device.context, rig.ports, host, rig.update_files,
                                         PortNaming::comNumbers(), graphics, rig.opener}};
    Win32Dialog dialog{mainDialogTemplate(), window};
    HWND hwnd = nullptr;
};

TEST_F(Win32Host, TheMainWindowIsBuiltFromItsTemplate) {
    ASSERT_NE(hwnd, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_EQ(fromWide(title), "Lumo Config Ver 1.2");
    for (const ControlTemplate& c : mainDialogTemplate().controls) {
        if (c.id == kNoControlId) {
            continue;
        }
        SCOPED_TRACE(c.id);
        HWND control = item(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(dialog.isEnabled(c.id), !c.has(style::kDisabled));
        const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongW(control, GWL_STYLE));
        EXPECT_EQ(style & WS_TABSTOP, win32ControlStyle(c) & WS_TABSTOP);
        RECT at = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};  // corner and size
        MapDialogRect(hwnd, &at);
        RECT placed{};
        GetWindowRect(control, &placed);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&placed), 2);
        if (c.kind != ControlKind::UpDown && c.kind != ControlKind::DropDownList &&
            c.kind != ControlKind::Edit && c.kind != ControlKind::Picture) {
            EXPECT_EQ(placed.left, at.left);
            EXPECT_EQ(placed.top, at.top);
            EXPECT_EQ(placed.right - placed.left, at.right);
        }
    }
    EXPECT_EQ(text(kConnectionStatus), "Not connected");
    EXPECT_FALSE(dialog.isVisible(kProgress));
    EXPECT_TRUE(dialog.isVisible(kStatusLine));
    EXPECT_EQ(text(kPortList), "COM10") << "sorted as Windows sorts: COM10 before COM3";
}

TEST_F(Win32Host, ClicksKeysAndChoicesReachTheLogicAndTheController) {
    click(kConnect);
    EXPECT_EQ(text(kConnectionStatus),
              "Connected: COM10, Bootloader: 0102, Device ID: 0A55 Soft: 05");
    EXPECT_EQ(text(kConnect), "Disconnect");

    click(1007);  // key fob #1: One Touch - Reverse
    EXPECT_EQ(rig.controllerSettings()[1], 3);
    EXPECT_TRUE(dialog.isChecked(1007));
    EXPECT_FALSE(dialog.isChecked(1006));
    click(1024);  // remote close: 3 clicks
    EXPECT_EQ(rig.controllerSettings()[3], window.m_settings_frame.block.remote);
    EXPECT_TRUE(dialog.isChecked(1024));

    // Typing in the speed edit, then the arrow keys its up-down control takes.
    SetFocus(item(kSpeedEdit));
    SendMessageW(item(kSpeedEdit), EM_SETSEL, 0, -1);
    SendMessageW(item(kSpeedEdit), WM_CHAR, '2', 0);
    SendMessageW(item(kSpeedEdit), WM_CHAR, '0', 0);
    pump();
    EXPECT_EQ(rig.controllerSettings()[4], 20);
    key(kSpeedEdit, VK_UP);
    EXPECT_EQ(text(kSpeedEdit), "21");
    EXPECT_EQ(rig.controllerSettings()[4], 21);
    key(kSpeedEdit, VK_DOWN);
    EXPECT_EQ(rig.controllerSettings()[4], 20);
    // A click on the control's upper arrow steps up, as the keys do.
    RECT arrows{};
    GetClientRect(item(kSpeedSpin), &arrows);
    const LPARAM upper = MAKELPARAM(arrows.right / 2, arrows.bottom / 4);
    SendMessageW(item(kSpeedSpin), WM_LBUTTONDOWN, MK_LBUTTON, upper);
    SendMessageW(item(kSpeedSpin), WM_LBUTTONUP, 0, upper);
    pump();
    EXPECT_EQ(text(kSpeedEdit), "21");
    EXPECT_EQ(rig.controllerSettings()[4], 21) << "the edit kept the focus";

    click(kUnit);
    EXPECT_EQ(text(kUnit), "Kmh");

    click(kConnect);
    EXPECT_EQ(text(kConnectionStatus), "Not Connected");
    key(kPortList, VK_DOWN);  // a user's choice: CBN_SELCHANGE
    EXPECT_EQ(text(kPortList), "COM3");
    click(kConnect);
    EXPECT_EQ(text(kConnectionStatus), "Could not find COM port connection with device");
}

TEST_F(Win32Host, TheSystemMenuOpensTheAboutBoxAndTheCloseRequestIsTheLogics) {
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(menu, nullptr);
    const int last = GetMenuItemCount(menu) - 1;
    EXPECT_EQ(GetMenuItemID(menu, last), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t entry[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(last), entry, 64, MF_BYPOSITION);
    EXPECT_EQ(fromWide(entry), "&About Lumo_config...");

    // The About box runs its own loop: a timer of this thread closes it.
    static std::string link_text;
    static bool link_has_notify = false;
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        HWND about = FindWindowW(nullptr, L"About Lumo_config");
        if (about == nullptr) {
            return;
        }
        HWND link = GetDlgItem(about, about_ids::kLink);
        wchar_t t[128] = {};
        GetWindowTextW(link, t, 128);
        link_text = fromWide(t);
        link_has_notify = (GetWindowLongW(link, GWL_STYLE) & SS_NOTIFY) != 0;
        SendMessageW(about, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_EQ(link_text, kMakerUrl);
    EXPECT_TRUE(link_has_notify);

    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "accepted: the dialog ended";
}

}  // namespace
}  // namespace lumo::test
