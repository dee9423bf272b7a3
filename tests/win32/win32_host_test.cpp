// The Win32 host on real windows under wine: the main window built from its
// template, driven with the window messages a user's clicks, keys and
// choices send, with a controller played by the simulator's model behind a
// scripted line, and the About box opened from the system menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "app/control_ids.h"
#include "app/resources.h"
#include "hosts/win32/dialog_template_builder.h"
#include "hosts/win32/win32_dialog.h"
#include "hosts/win32/win32_dialog_host.h"
#include "hosts/win32/win32_graphics.h"
#include "os/win32/wide_text.h"
#include "support/win32_dialog_peer.h"
#include "support/win32_tooltip.h"
#include "support/window_fixture.h"
#include "win32/message_pump.h"

namespace lumo::test {
namespace {

using namespace main_ids;

class Win32Host : public ::testing::Test {
protected:
    Win32Host() {
        rig.ports.entries = {{"COM3", "\\Device\\Serial0"}, {"COM10", "\\Device\\VCP0"}};
        rig.device.script->present_paths = {"\\\\.\\COM10"};
        host.initCommonControls();
        hwnd = Win32DialogPeer::createModeless(dialog, nullptr);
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
        // SendMessage returns once the click is handled; the pump after it delivers what the
        // handling posted.
        SendMessageW(item(id), BM_CLICK, 0, 0);
        pump();
    }
    // Sends the key straight to the control, past the dialog's own key handling, so it suits keys
    // the control itself takes. For Tab, Enter, Esc or the arrows of a radio group use press.
    void key(int id, WPARAM vk) {
        SetFocus(item(id));
        SendMessageW(item(id), WM_KEYDOWN, vk, 0);
        SendMessageW(item(id), WM_KEYUP, vk, 0);
        pump();
    }

    // Runs the dialog's messages as its modal loop does: the dialog keys go
    // through IsDialogMessage.
    void pumpDialog() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A message IsDialogMessage takes has been translated and dispatched already; doing it
            // again would handle the key twice.
            if (!IsDialogMessageW(hwnd, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
    }
    // A key pressed and let go where the keyboard focus is.
    void press(WPARAM vk, bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // Posted key messages do not change the keyboard state, and the dialog reads Shift from
        // that state to choose the direction of Tab. The high bit, 0x80, means held down.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        HWND target = GetFocus() != nullptr ? GetFocus() : hwnd;
        // Both messages are posted to the same control before any is delivered, so the release
        // goes there even when the press moves the focus. A button needs the pair: Space clicks it
        // on release.
        PostMessageW(target, WM_KEYDOWN, vk, 1);
        // Bits 31 and 30 mark a key being released that was down before; the low 1 is the repeat
        // count.
        PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
        pumpDialog();
        // Left set, Shift would turn the next Tab of the test backwards.
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }
    // The enabled tab stops of the template, in its order, that Tab visits
    // from the control `from` on.
    std::vector<int> tabStopsAfter(int from) const {
        std::vector<int> stops;
        for (const ControlTemplate& c : mainDialogTemplate().controls) {
            // The start control is taken whatever its state, as the rotation below needs to find
            // it; it must therefore be a control of the template.
            if (c.id == from ||
                (c.has(style::kTabStop) && dialog.isEnabled(c.id) && dialog.isVisible(c.id))) {
                stops.push_back(c.id);
            }
        }
        // Puts the start control last: stops 1, 2, 3, 4 from 2 become 3, 4, 1, 2, the order in
        // which repeated Tabs reach them.
        std::rotate(stops.begin(), std::find(stops.begin(), stops.end(), from) + 1, stops.end());
        // Now at the end, a disabled start is dropped, because Tab does not come back to it.
        if (!dialog.isEnabled(from)) {
            stops.pop_back();
        }
        return stops;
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
        // Controls without an id of their own cannot be fetched by it.
        if (c.id == kNoControlId) {
            continue;
        }
        SCOPED_TRACE(c.id);
        HWND control = item(c.id);
        // Ends the test here, since the checks below need a real handle.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(dialog.isEnabled(c.id), !c.has(style::kDisabled));
        const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongW(control, GWL_STYLE));
        EXPECT_EQ(style & WS_TABSTOP, win32ControlStyle(c) & WS_TABSTOP);
        RECT at = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};  // corner and size
        // Converts dialog units to pixels field by field, horizontal for left and right, vertical
        // for top and bottom. With the size stored in right and bottom, at.right becomes the width
        // in pixels, not an edge.
        MapDialogRect(hwnd, &at);
        RECT placed{};
        GetWindowRect(control, &placed);
        // The control's rectangle comes in screen coordinates; as two points it is moved into the
        // dialog's client area, where the template's places count from.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&placed), 2);
        // These four kinds are exempt from the place check alone; their enabled state and tab stop
        // were compared above. The height is compared for none.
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
    EXPECT_EQ(rig.controllerSettings()[3], shownRemote(dialog));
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

TEST_F(Win32Host, TheKeyboardDrivesTheWindowAsADialog) {
    SetForegroundWindow(hwnd);
    SetFocus(item(kConnect));
    // Taken before the first Tab. Connect is enabled, so it comes last and as many presses as
    // there are entries lead once round the window.
    const std::vector<int> order = tabStopsAfter(kConnect);
    std::vector<int> walked;
    for (std::size_t i = 0; i < order.size(); ++i) {
        press(VK_TAB);
        walked.push_back(dialog.focusedControl());
    }
    EXPECT_EQ(walked, order);
    press(VK_TAB, true);
    // The walk ended on Connect, the last entry, so one step back is the entry before it.
    EXPECT_EQ(dialog.focusedControl(), order[order.size() - 2]) << "Shift+Tab goes back";

    // Connect disables itself while it works and keeps the focus.
    SetFocus(item(kConnect));
    press(VK_SPACE);
    ASSERT_EQ(text(kConnect), "Disconnect");
    EXPECT_EQ(GetFocus(), item(kConnect));
    press(VK_TAB);
    // Worked out again, because the stops depend on which controls are enabled and visible now
    // that the device is connected.
    EXPECT_EQ(dialog.focusedControl(), tabStopsAfter(kConnect).front());

    // The arrow keys go round a radio group and select, each choice written.
    click(kFob1First);
    SetFocus(item(kFob1First));
    // Kept to show that arrows going round the first group do not spill into the second.
    const std::uint8_t fob2 = rig.controllerSettings()[2];
    // From mode 1 the keys give 2, 3 and 4, then Down wraps to 1, Up wraps back to 4 and Left
    // gives 3. The mode is also the value expected in byte 1, and mode - 1 is the distance from
    // the group's first id.
    const std::pair<WPARAM, int> arrows[] = {{VK_DOWN, 2}, {VK_RIGHT, 3}, {VK_DOWN, 4},
                                             {VK_DOWN, 1}, {VK_UP, 4},    {VK_LEFT, 3}};
    for (const auto& [key, mode] : arrows) {
        press(key);
        SCOPED_TRACE(mode);
        EXPECT_EQ(dialog.focusedControl(), kFob1First + mode - 1);
        EXPECT_TRUE(dialog.isChecked(kFob1First + mode - 1));
        EXPECT_EQ(rig.controllerSettings()[1], mode);
    }
    EXPECT_EQ(rig.controllerSettings()[2], fob2) << "key fob #2 untouched";

    // Enter in the speed edit keeps the window: the value is written as typed.
    SetFocus(item(kSpeedEdit));
    SendMessageW(item(kSpeedEdit), EM_SETSEL, 0, -1);
    // Posted, not sent, so the digits pass through the dialog's key handling as typed keys do.
    PostMessageW(item(kSpeedEdit), WM_CHAR, '2', 0);
    PostMessageW(item(kSpeedEdit), WM_CHAR, '5', 0);
    pumpDialog();
    // A dialog turns Enter into a command of its own, which must not close this window.
    press(VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(rig.controllerSettings()[4], 25);

    press(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "Esc ends the window when no upload runs";
}

TEST_F(Win32Host, AnItemWiderThanItsListShowsWholeInTheOpenedList) {
    dialog.listAdd(kUpdateList, "controller_firmware_release_2024_v255.hex");
    RECT list{};
    GetWindowRect(item(kUpdateList), &list);
    // Adding the item is enough to widen the opened list; the test never opens it. Both widths are
    // in pixels.
    EXPECT_GT(SendMessageW(item(kUpdateList), CB_GETDROPPEDWIDTH, 0, 0), list.right - list.left);
}

// The pixels of a control as the screen shows it.
std::vector<std::uint32_t> pixelsOf(HWND control) {
    // Paints at once, so the copy below does not catch an older picture.
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pump();
    RECT r{};
    GetClientRect(control, &r);
    HDC screen = GetDC(control);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a device context, and DeleteObject could
    // not free one that is.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.right;
    // A negative height asks for the rows from the top down.
    info.bmiHeader.biHeight = -r.bottom;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one element and rows need no padding, so width times height
    // elements hold the picture.
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.right * r.bottom));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(r.bottom), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, screen);
    return pixels;
}

// The closed list draws the chosen item's field text and nothing more: it
// looks as a list whose item is that text alone, while the item keeps its
// whole text, which the opened list shows.
TEST_F(Win32Host, TheClosedListShowsTheFieldTextOfTheChosenItem) {
    // A list with the focus can be drawn differently; with the focus elsewhere the pictures differ
    // by their text alone.
    SetFocus(item(kConnect));
    dialog.listReset(kPortList);
    dialog.listAdd(kPortList, "COM10");
    dialog.listSelect(kPortList, 0);
    const std::vector<std::uint32_t> name_alone = pixelsOf(item(kPortList));

    dialog.listReset(kPortList);
    dialog.listAdd(kPortList, "COM3 (Communications Port)");
    // The list is sorted, so the index comes from the call: this item lands before COM3, at 0.
    const int index = dialog.listAdd(kPortList, "COM10 (USB Serial Port)");
    dialog.listSelect(kPortList, index);
    // Also proves that the comparison can tell two texts apart, without which the equal pictures
    // below would show nothing.
    EXPECT_NE(pixelsOf(item(kPortList)), name_alone)
        << "without its field text the item shows itself";
    dialog.listSetFieldText(kPortList, index, "COM10");
    EXPECT_EQ(pixelsOf(item(kPortList)), name_alone);
    dialog.listAdd(kPortList, "COM1");  // before it: the field text moves with its item
    EXPECT_EQ(pixelsOf(item(kPortList)), name_alone);
    EXPECT_EQ(text(kPortList), "COM10 (USB Serial Port)");
    // COM1 pushed the item from 0 to 1. A start of -1 searches the whole list, and case is
    // ignored.
    EXPECT_EQ(dialog.listFindExact(kPortList, -1, "com10 (usb serial port)"), 1)
        << "the list still searches its items' texts";
}

TEST_F(Win32Host, ThePortListsTooltipIsTheChosenItem) {
    EXPECT_EQ(toolTipText(dialog.hwnd(), kPortList), "COM10");
    key(kPortList, VK_DOWN);
    EXPECT_EQ(text(kPortList), "COM3");
    EXPECT_EQ(toolTipText(dialog.hwnd(), kPortList), "COM3");
}

TEST_F(Win32Host, TheStatusTextsCarryTheirWholeTextAsATooltip) {
    rig.device.script->fail_open = true;
    rig.device.script->fail_open_reason = OpenFailure::Busy;
    click(kConnect);
    EXPECT_EQ(text(kStatusLine), "COM10: held by another program");
    EXPECT_EQ(toolTipText(dialog.hwnd(), kStatusLine),
              "COM10: held by another program. Close that program, then Connect again.");
    EXPECT_EQ(toolTipText(dialog.hwnd(), kConnectionStatus),
              "Could not find COM port connection with device");
    for (int id : {kStatusLine, kConnectionStatus}) {
        EXPECT_NE(GetWindowLongW(item(id), GWL_STYLE) & SS_ENDELLIPSIS, 0)
            << id << ": a text cut at the line's end shows where";
    }
}

// What the timer below sees of the About box while its loop runs.
struct AboutBoxSeen {
    std::string link_text;
    bool link_has_notify = false;
    int offset = -1;  // of its centre from the main window's, in pixels
};
AboutBoxSeen about_seen;

// A timer's procedure, with the calling convention of Windows callbacks,
// which a 32-bit program's stack depends on: notes what the About box shows
// and closes it.
void CALLBACK closeAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND about = FindWindowW(nullptr, L"About Lumo_config");
    if (about == nullptr) {
        return;
    }
    RECT box{};
    RECT owner{};
    GetWindowRect(about, &box);
    GetWindowRect(GetWindow(about, GW_OWNER), &owner);
    about_seen.offset = std::abs((box.left + box.right) - (owner.left + owner.right)) +
                        std::abs((box.top + box.bottom) - (owner.top + owner.bottom));
    HWND link = GetDlgItem(about, about_ids::kLink);
    wchar_t t[128] = {};
    GetWindowTextW(link, t, 128);
    about_seen.link_text = fromWide(t);
    about_seen.link_has_notify = (GetWindowLongW(link, GWL_STYLE) & SS_NOTIFY) != 0;
    SendMessageW(about, WM_COMMAND, IDOK, 0);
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
    about_seen = {};
    SetTimer(nullptr, 0, 200, closeAboutBox);
    SendMessageW(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_EQ(about_seen.link_text, kMakerUrl);
    EXPECT_TRUE(about_seen.link_has_notify);
    EXPECT_GE(about_seen.offset, 0);
    EXPECT_LE(about_seen.offset, 2) << "the About box is centred on the main window";

    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "accepted: the dialog ended";
}

}  // namespace
}  // namespace lumo::test
