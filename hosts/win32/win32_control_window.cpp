/*
 * Puts a subclass procedure in front of an existing control and hands its cursor, mouse move,
 * timer and erase messages to the dialog's logic under the control's id. What the logic does not
 * claim goes on to the control's own procedure, and so do mouse moves and timers in any case. The
 * remaining methods are the calls the logic makes back on the same window. Filling works only
 * inside an erase message, whose device context is held for just that long.
 */
#include "hosts/win32/win32_control_window.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "hosts/win32/font_description.h"
#include "hosts/win32/win32_dialog.h"
#include "os/win32/wide_text.h"

namespace lumo {

namespace {

// Together with the procedure's address this names the subclass, so setting and removing must use
// the same value.
constexpr UINT_PTR kSubclassId = 1;

Rect toRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

HFONT fontOf(FontHandle font) {
    return reinterpret_cast<HFONT>(static_cast<std::uintptr_t>(font));
}

}  // namespace

Win32ControlWindow::Win32ControlWindow(Win32Dialog& dialog, HWND control)
    : m_dialog(dialog), m_hwnd(control), m_id(GetDlgCtrlID(control)) {
    // Windows keeps the bare address of this object and passes it with each message, so the object
    // must stay in place until the subclass is removed.
    SetWindowSubclass(m_hwnd, &Win32ControlWindow::subclass, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
}

Win32ControlWindow::~Win32ControlWindow() {
    // The control may have been destroyed before this object; then there is no subclass left to
    // remove.
    if (IsWindow(m_hwnd)) {
        RemoveWindowSubclass(m_hwnd, &Win32ControlWindow::subclass, kSubclassId);
    }
    if (m_tooltip != nullptr && IsWindow(m_tooltip)) {
        DestroyWindow(m_tooltip);
    }
}

LRESULT CALLBACK Win32ControlWindow::subclass(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                              DWORD_PTR self) {
    // This is the last message a window gets. The subclass goes here without touching the object,
    // and the message still has to reach the control's own procedure.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &Win32ControlWindow::subclass, kSubclassId);
        return DefSubclassProc(hwnd, message, w, l);
    }
    return reinterpret_cast<Win32ControlWindow*>(self)->handle(message, w, l);
}

LRESULT Win32ControlWindow::handle(UINT message, WPARAM w, LPARAM l) {
    Message m;
    m.control = m_id;
    switch (message) {
        case WM_SETCURSOR:
            m.kind = MessageKind::SetCursor;
            // TRUE ends the cursor handling, so the default procedure does not replace the cursor
            // the logic has just set.
            if (m_dialog.send(m).handled) {
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE:
            m.kind = MessageKind::MouseMove;
            m_dialog.send(m);
            break;
        case WM_TIMER:
            m.kind = MessageKind::Timer;
            m.timer = w;
            m_dialog.send(m);
            break;
        case WM_ERASEBKGND: {
            m.kind = MessageKind::EraseBackground;
            // Lent to fillRect() while the logic runs and cleared straight after, because the
            // context belongs to this one message.
            m_erasing = reinterpret_cast<HDC>(w);
            const MessageResult r = m_dialog.send(m);
            m_erasing = nullptr;
            // The logic's value becomes the answer to the erase message, and the control does not
            // erase over what was drawn.
            if (r.handled) {
                return r.value;
            }
            break;
        }
        default:
            break;
    }
    return DefSubclassProc(m_hwnd, message, w, l);
}

std::uint32_t Win32ControlWindow::style() const {
    return static_cast<std::uint32_t>(GetWindowLongW(m_hwnd, GWL_STYLE));
}

void Win32ControlWindow::setStyle(std::uint32_t style) {
    SetWindowLongW(m_hwnd, GWL_STYLE, static_cast<LONG>(style));
}

std::string Win32ControlWindow::text() const {
    return windowText(m_hwnd);
}

void Win32ControlWindow::setText(std::string_view text) {
    SetWindowTextW(m_hwnd, toWide(text).c_str());
}

std::optional<FontDescription> Win32ControlWindow::font() const {
    return windowFont(m_hwnd);
}

void Win32ControlWindow::setFont(FontHandle font, bool redraw) {
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(font)), redraw ? TRUE : FALSE);
}

Size Win32ControlWindow::measureText(std::string_view text, FontHandle font) const {
    HDC dc = GetDC(m_hwnd);
    // A fresh context does not carry the control's font, so the wanted one is selected for
    // measuring and the previous one put back before release.
    const HGDIOBJ previous = SelectObject(dc, fontOf(font));
    const std::wstring wide = toWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(m_hwnd, dc);
    return {size.cx, size.cy};
}

Rect Win32ControlWindow::windowRect() const {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    // The rectangle is mapped as two points, its corners, from the screen to the parent's
    // coordinates, which are those move() takes.
    MapWindowPoints(nullptr, GetParent(m_hwnd), reinterpret_cast<POINT*>(&r), 2);
    return toRect(r);
}

Rect Win32ControlWindow::clientRectInParent() const {
    RECT r{};
    GetClientRect(m_hwnd, &r);
    // Unlike windowRect() this leaves out the control's border, if it has one.
    MapWindowPoints(m_hwnd, GetParent(m_hwnd), reinterpret_cast<POINT*>(&r), 2);
    return toRect(r);
}

Rect Win32ControlWindow::clientRect() const {
    RECT r{};
    GetClientRect(m_hwnd, &r);
    return toRect(r);
}

void Win32ControlWindow::move(const Rect& r) {
    // SWP_NOZORDER makes Windows ignore the null second argument, so the control keeps its place
    // in the Z order.
    SetWindowPos(m_hwnd, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER);
}

Point Win32ControlWindow::screenToClient(Point screen) const {
    POINT p{screen.x, screen.y};
    ScreenToClient(m_hwnd, &p);
    return {p.x, p.y};
}

void Win32ControlWindow::setCursor(CursorHandle cursor) {
    SetCursor(reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(cursor)));
}

bool Win32ControlWindow::createTooltip() {
    m_tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    return m_tooltip != nullptr;
}

void Win32ControlWindow::addTool(unsigned tool, std::string_view text, const Rect& area) {
    std::wstring wide = toWide(text);
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_SUBCLASS;  // the tooltip watches the pointer over the tool itself
    // The window and the number together identify the tool; updateToolText() has to give the same
    // pair to find it.
    info.hwnd = m_hwnd;
    info.uId = tool;
    info.rect = RECT{area.left, area.top, area.right, area.bottom};
    info.lpszText = wide.data();
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Win32ControlWindow::updateToolText(unsigned tool, std::string_view text) {
    std::wstring wide = toWide(text);
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hwnd;
    info.uId = tool;
    info.lpszText = wide.data();
    SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void Win32ControlWindow::setTimer(unsigned id, unsigned period_ms) {
    // The ticks come to this control and reach the logic through handle(). Setting an id that is
    // already running replaces its timer.
    SetTimer(m_hwnd, id, period_ms, nullptr);
}

void Win32ControlWindow::killTimer(unsigned id) {
    KillTimer(m_hwnd, id);
}

void Win32ControlWindow::invalidate(bool erase) {
    // With erase set, the next paint brings an erase message first, and with it the logic's chance
    // to call fillRect().
    InvalidateRect(m_hwnd, nullptr, erase ? TRUE : FALSE);
}

void Win32ControlWindow::fillRect(const Rect& r, Colour colour) {
    // Outside an erase message there is nothing to draw on, so the call does nothing.
    if (m_erasing == nullptr) {
        return;
    }
    const RECT area{r.left, r.top, r.right, r.bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(m_erasing, &area, brush);
    // The brush is made for this one fill and must be deleted, or each erase would leak a GDI
    // object.
    DeleteObject(brush);
}

void Win32ControlWindow::disableTheme() {
    SetWindowTheme(m_hwnd, L"", L"");
}

}  // namespace lumo
