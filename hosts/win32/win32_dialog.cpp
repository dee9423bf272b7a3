/*
 * Runs a dialog template as a real Windows dialog and stands between Windows and the window's
 * logic. Messages enter through a static procedure that finds the object in the window's DWLP_USER
 * slot, and handle() passes those it knows to the logic. The logic calls back through the control,
 * list, menu and painting methods, which act on m_hwnd and so need the window that WM_INITDIALOG
 * records. Two pieces of state span several methods: the field texts, kept in step with the combo
 * boxes' items, and the parked focus, shared by enabling, Tab and focusedControl().
 */
#include "hosts/win32/win32_dialog.h"

#include <commctrl.h>

#include "app/resources.h"
#include "hosts/win32/dialog_template_builder.h"
#include "hosts/win32/font_description.h"
#include "hosts/win32/win32_control_window.h"
#include "os/win32/wide_text.h"

namespace lumo {

namespace {

const DLGTEMPLATE* templateOf(const std::vector<std::uint16_t>& bytes) {
    return reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
}

// LR_SHARED leaves the icon to the system, so callers must not destroy it, and asking again for
// the same size loads no second copy.
HICON programIcon(int size_metric_x, int size_metric_y) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                         IMAGE_ICON, GetSystemMetrics(size_metric_x),
                                         GetSystemMetrics(size_metric_y), LR_SHARED));
}

}  // namespace

std::wstring applicationTitle() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    // The folder goes first, so that a dot in a folder's name is not taken for the extension:
    // "C:\my.tools\lumo_config.exe" ends as "lumo_config".
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) {
        name.erase(dot);
    }
    return name;
}

Win32Dialog::Win32Dialog(const DialogTemplate& dialog, DialogWindow& window)
    : m_template(dialog), m_window(window), m_bytes(buildDialogTemplate(dialog)) {}

Win32Dialog::~Win32Dialog() {
    // After a modal run WM_DESTROY has already set m_destroyed, so this acts only on a window
    // still alive. DestroyWindow sends WM_DESTROY back through the procedure, while the members
    // still exist.
    if (m_hwnd != nullptr && !m_destroyed) {
        DestroyWindow(m_hwnd);
    }
}

int Win32Dialog::runModal(HWND owner) {
    // Returns only once the dialog has ended, with the value given to endDialog(), or -1 when
    // Windows could not make the dialog. `this` travels as the parameter of WM_INITDIALOG.
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), templateOf(m_bytes), owner,
                                &Win32Dialog::procedure, reinterpret_cast<LPARAM>(this));
    return static_cast<int>(result);
}

INT_PTR CALLBACK Win32Dialog::procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_MEASUREITEM) {
        // Comes while the controls are made, before WM_INITDIALOG.
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        if (measure->CtlType != ODT_COMBOBOX) {
            return FALSE;
        }
        measureListItem(hwnd, *measure);
        // A dialog procedure returns only whether it handled the message; the message's own result
        // goes into DWLP_MSGRESULT. answer() cannot be used here, as there is no object yet.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    if (message == WM_INITDIALOG) {
        // The pointer and m_hwnd are set before handle() runs, because the logic's OnInitDialog
        // already uses the controls.
        SetWindowLongPtrW(hwnd, DWLP_USER, l);
        reinterpret_cast<Win32Dialog*>(l)->m_hwnd = hwnd;
    }
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find a null pointer and are
    // left to Windows.
    auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return dialog == nullptr ? FALSE : dialog->handle(message, w, l);
}

MessageResult Win32Dialog::send(const Message& message) {
    // Windows still sends messages after WM_DESTROY; they no longer reach the logic and count as
    // not handled.
    return m_destroyed ? MessageResult{} : m_window.dispatch(message);
}

INT_PTR Win32Dialog::answer(LRESULT value) {
    SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, value);
    return TRUE;
}

INT_PTR Win32Dialog::colours(HDC dc, HWND control) {
    const std::optional<ControlColours> c = m_window.controlColours(GetDlgCtrlID(control));
    if (!c) {
        return FALSE;
    }
    SetTextColor(dc, c->text);
    if (c->transparent) {
        SetBkMode(dc, TRANSPARENT);
    }
    // The colour messages are an exception among dialog messages: the brush is returned directly,
    // not through DWLP_MSGRESULT. FALSE above leaves the control its usual colours.
    return static_cast<INT_PTR>(static_cast<std::uintptr_t>(c->background));
}

INT_PTR Win32Dialog::handle(UINT message, WPARAM w, LPARAM l) {
    Message m;
    switch (message) {
        case WM_INITDIALOG: {
            // The logic must have its dialog before OnInitDialog, which works through it.
            m_window.attach(*this);
            const BOOL default_focus = m_window.OnInitDialog() ? TRUE : FALSE;
            if (m_template.has(dialog_style::kCenterOnOwner)) {
                centreOnOwner();
            }
            // TRUE lets Windows focus the first control; FALSE keeps the focus the logic has set.
            return default_focus;
        }
        case WM_COMMAND:
            return send(Message::controlCommand(LOWORD(w), HIWORD(w))).handled ? TRUE : FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            if (header->code == UDN_DELTAPOS) {
                const auto* step = reinterpret_cast<const NMUPDOWN*>(l);
                send(Message::deltaPos(static_cast<int>(header->idFrom), step->iDelta));
                return answer(0);  // the control may move; it sets no text
            }
            return FALSE;
        }
        case WM_TIMER:
            m.kind = MessageKind::Timer;
            m.timer = w;
            send(m);
            return TRUE;
        case WM_CLOSE:
            send(Message{MessageKind::Close});
            return TRUE;  // only the logic ends the dialog
        case WM_SYSCOMMAND:
            m.kind = MessageKind::SysCommand;
            m.command = static_cast<unsigned>(w);
            // Commands the logic does not take, such as moving or minimising, must stay unhandled
            // so that Windows carries them out.
            return send(m).handled ? TRUE : FALSE;
        case WM_PAINT:
            return send(Message{MessageKind::Paint}).handled ? TRUE : FALSE;
        case WM_QUERYDRAGICON: {
            const MessageResult r = send(Message{MessageKind::QueryDragIcon});
            return r.handled ? reinterpret_cast<INT_PTR>(programIcon(SM_CXICON, SM_CYICON)) : FALSE;
        }
        case WM_NEXTDLGCTL:
            // Tab and Shift+Tab while a disabled control holds the focus.
            return l == 0 && tabFromParkedFocus(w != 0) ? answer(0) : FALSE;
        case WM_DEVICECHANGE:
            send(Message{MessageKind::DeviceChange});
            return answer(0);
        case WM_CTLCOLORSTATIC:
            return colours(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
        case WM_DRAWITEM: {
            const auto* drawn = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (drawn->CtlType != ODT_COMBOBOX) {
                return FALSE;
            }
            drawItem(*drawn);
            return TRUE;
        }
        case WM_DESTROY:
            // The logic hears of the end before the flag is set, since send() drops everything
            // afterwards.
            send(Message{MessageKind::Destroy});
            m_destroyed = true;
            return FALSE;
        default:
            return FALSE;
    }
}

// The closed field shows the item's field text where it has one; the
// opened list shows the item's text.
void Win32Dialog::drawItem(const DRAWITEMSTRUCT& drawn) {
    const int id = static_cast<int>(drawn.CtlID);
    const int index = static_cast<int>(drawn.itemID);
    std::wstring text;
    if ((drawn.itemState & ODS_COMBOBOXEDIT) != 0) {
        text = m_field_texts.at(id, index);
    }
    // Reached for the opened list and for a closed field without a text of its own. With nothing
    // selected itemID is -1, and the field is drawn empty.
    if (text.empty() && index >= 0) {
        const LRESULT length = item(id, CB_GETLBTEXTLEN, drawn.itemID);
        if (length > 0) {
            // The length leaves out the terminator that CB_GETLBTEXT writes, so "COM3" needs 5
            // characters for the call and is cut back to 4. An error answers -1 and fails the test
            // above.
            text.resize(static_cast<std::size_t>(length) + 1);
            item(id, CB_GETLBTEXT, drawn.itemID, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
        }
    }
    drawListItem(drawn, text);
}

void Win32Dialog::centreOnOwner() {
    HWND owner = GetWindow(m_hwnd, GW_OWNER);
    if (owner == nullptr) {
        return;
    }
    RECT around{};
    RECT box{};
    GetWindowRect(owner, &around);
    GetWindowRect(m_hwnd, &box);
    // With an owner from 100 to 700 and a box 200 wide, x is (800 - 200) / 2 = 300, which leaves
    // 200 on each side.
    const int x = (around.left + around.right - (box.right - box.left)) / 2;
    const int y = (around.top + around.bottom - (box.bottom - box.top)) / 2;
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Win32Dialog::item(int id, UINT message, WPARAM w, LPARAM l) const {
    return SendDlgItemMessageW(m_hwnd, id, message, w, l);
}

// ---- Controls ----

void Win32Dialog::setText(int id, std::string_view text) {
    SetDlgItemTextW(m_hwnd, id, toWide(text).c_str());  // an edit sends EN_CHANGE from inside
}

std::string Win32Dialog::text(int id) const {
    return windowText(GetDlgItem(m_hwnd, id));
}

// A control that disables itself (Connect and Load while they work) keeps
// the focus, as the dialog manager of Windows leaves it. Wine takes the
// focus away from a disabled window instead, so the dialog remembers the
// control, Tab goes on from it and enabling gives the focus back.
void Win32Dialog::setEnabled(int id, bool enabled) {
    HWND control = GetDlgItem(m_hwnd, id);
    // Tested before EnableWindow, because where disabling takes the focus away it could no longer
    // be seen afterwards.
    if (!enabled && control != nullptr && GetFocus() == control) {
        m_parked_focus = id;
    }
    EnableWindow(control, enabled ? TRUE : FALSE);
    if (enabled && id == m_parked_focus) {
        m_parked_focus = 0;
        HWND focus = GetFocus();
        // The focus is given back only if nothing else has it; a control the user has moved to
        // meanwhile keeps it.
        if (focus == nullptr || focus == m_hwnd) {
            SetFocus(control);
        }
    }
}

bool Win32Dialog::tabFromParkedFocus(bool previous) {
    HWND focus = GetFocus();
    // Acts only while a control is parked and the focus is nowhere or on the dialog itself;
    // otherwise Windows does its usual Tab step.
    if (m_parked_focus == 0 || (focus != nullptr && focus != m_hwnd)) {
        return false;
    }
    HWND next = GetNextDlgTabItem(m_hwnd, GetDlgItem(m_hwnd, m_parked_focus), previous);
    if (next == nullptr) {
        return false;
    }
    m_parked_focus = 0;
    // A nonzero last parameter says that the first is a window, not a direction. The message comes
    // back through handle(), whose l == 0 test lets it pass to Windows instead of entering here
    // again.
    SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
    return true;
}

bool Win32Dialog::isEnabled(int id) const {
    return IsWindowEnabled(GetDlgItem(m_hwnd, id)) != 0;
}

void Win32Dialog::setVisible(int id, bool visible) {
    ShowWindow(GetDlgItem(m_hwnd, id), visible ? SW_SHOW : SW_HIDE);
}

bool Win32Dialog::isVisible(int id) const {
    // Reads the control's own style bit, since IsWindowVisible would also be false while the
    // dialog itself is not yet shown, as during OnInitDialog.
    return (GetWindowLongW(GetDlgItem(m_hwnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// A static text lets the pointer's messages through to the dialog, so its
// tool is the control's place in the dialog; any other control takes them,
// so its tool is the control's own window.
TOOLINFOW Win32Dialog::toolFor(int id) const {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hwnd;
    const ControlTemplate* control = m_template.control(id);
    if (control != nullptr && control->kind == ControlKind::StaticText) {
        tool.uFlags = TTF_SUBCLASS;
        tool.uId = static_cast<UINT_PTR>(id);
        GetWindowRect(GetDlgItem(m_hwnd, id), &tool.rect);
        // Two points make up the rectangle: both corners go from screen to client coordinates,
        // which the tooltip expects.
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&tool.rect), 2);
    } else {
        tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(m_hwnd, id));
    }
    return tool;
}

void Win32Dialog::setToolTip(int id, std::string_view text) {
    if (GetDlgItem(m_hwnd, id) == nullptr) {
        return;
    }
    if (m_tooltip == nullptr) {
        m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 480);  // a long text wraps
    }
    std::wstring wide = toWide(text);
    TOOLINFOW tool = toolFor(id);
    // The tooltip knows a tool by its window and uId, so removing the old one first replaces its
    // text and, for a static text, takes its present place. An empty text thus just removes the
    // tip.
    SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (wide.empty()) {
        return;
    }
    tool.lpszText = wide.data();
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

int Win32Dialog::focusedControl() const {
    HWND focus = GetFocus();
    // A parked control still counts as focused, so the logic sees the same answer whether or not
    // the system took the focus away.
    if (m_parked_focus != 0 && (focus == nullptr || focus == m_hwnd)) {
        return m_parked_focus;
    }
    return focus != nullptr && IsChild(m_hwnd, focus) ? GetDlgCtrlID(focus) : 0;
}

void Win32Dialog::setChecked(int id, bool checked) {
    CheckDlgButton(m_hwnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32Dialog::isChecked(int id) const {
    return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED;
}

void Win32Dialog::listReset(int id) {
    item(id, CB_RESETCONTENT);
    // Both are emptied together; field texts left behind would belong to the wrong items.
    m_field_texts.reset(id);
}

int Win32Dialog::listAdd(int id, std::string_view text) {
    const std::wstring wide = toWide(text);
    // An item wider than the list (a long file or port name) shows whole
    // when the list is opened.
    HWND list = GetDlgItem(m_hwnd, id);
    HDC dc = GetDC(list);
    // A fresh device context has the system font, so the list's own is selected for measuring and
    // the old one put back before release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // Leaves room for a scroll bar and a margin: a text of 200 pixels with a 17 pixel scroll bar
    // needs 225. The width is only ever raised here, so a later short item does not narrow the
    // list.
    const auto needed = static_cast<WPARAM>(size.cx + GetSystemMetrics(SM_CXVSCROLL) + 8);
    if (needed > static_cast<WPARAM>(item(id, CB_GETDROPPEDWIDTH))) {
        item(id, CB_SETDROPPEDWIDTH, needed);
    }
    const auto index =
        static_cast<int>(item(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    // In a sorted list the new item may land between others; inserting an empty text at the index
    // returned moves the later field texts along with their items. A negative index, for a failed
    // add, is ignored there.
    m_field_texts.inserted(id, index);
    return index;
}

int Win32Dialog::listCount(int id) const {
    return static_cast<int>(item(id, CB_GETCOUNT));
}

void Win32Dialog::listSetItemData(int id, int index, std::intptr_t data) {
    item(id, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

std::intptr_t Win32Dialog::listItemData(int id, int index) const {
    return static_cast<std::intptr_t>(item(id, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

void Win32Dialog::listSetFieldText(int id, int index, std::string_view text) {
    m_field_texts.set(id, index, toWide(text));
    // The combo box does not know of the field texts, so it must be told to draw again.
    InvalidateRect(GetDlgItem(m_hwnd, id), nullptr, TRUE);
}

int Win32Dialog::listFindExact(int id, int start, std::string_view text) const {
    const std::wstring wide = toWide(text);
    // The search begins after `start` and wraps round to the top; -1 searches from the first item.
    // It ignores case, and gives -1 when nothing matches.
    return static_cast<int>(item(id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start),
                                 reinterpret_cast<LPARAM>(wide.c_str())));
}

void Win32Dialog::listSelect(int id, int index) {
    // An index of -1 clears the selection. Windows sends no selection notice for a change made
    // this way, so the logic gets no command from it.
    item(id, CB_SETCURSEL, static_cast<WPARAM>(index));
}

int Win32Dialog::listSelection(int id) const {
    return static_cast<int>(item(id, CB_GETCURSEL));
}

void Win32Dialog::setProgressRange(int id, int low, int high) {
    item(id, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

void Win32Dialog::setProgressPos(int id, int position) {
    item(id, PBM_SETPOS, static_cast<WPARAM>(position));
}

// ---- The window ----

TimerId Win32Dialog::setTimer(TimerId id, unsigned period_ms) {
    // Without a callback the timer arrives as WM_TIMER in handle(). Setting an id that is already
    // running restarts it with the new period.
    return SetTimer(m_hwnd, id, period_ms, nullptr);
}

void Win32Dialog::killTimer(TimerId id) {
    KillTimer(m_hwnd, id);
}

void Win32Dialog::messageBox(std::string_view text) {
    // The box runs a message loop of its own, so the dialog's timers still reach the logic before
    // this returns.
    MessageBoxW(m_hwnd, toWide(text).c_str(), applicationTitle().c_str(), MB_OK);
}

bool Win32Dialog::askYesNo(std::string_view text) {
    // The second button is the default, so a hasty Enter answers No.
    return MessageBoxW(m_hwnd, toWide(text).c_str(), applicationTitle().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void Win32Dialog::endDialog(int result) {
    // This only marks the dialog as ended: the window lives until the current message has been
    // handled, and then runModal() returns the result.
    EndDialog(m_hwnd, result);
}

void Win32Dialog::setIcon(IconSize size, int icon_id) {
    if (icon_id != IDR_MAINFRAME) {
        return;
    }
    const bool big = size == IconSize::Big;
    SendMessageW(m_hwnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(
                     programIcon(big ? SM_CXICON : SM_CXSMICON, big ? SM_CYICON : SM_CYSMICON)));
}

bool Win32Dialog::hasSystemMenu() const {
    // FALSE asks for the window's own copy of the menu, which the methods below change; TRUE would
    // reset it.
    return GetSystemMenu(m_hwnd, FALSE) != nullptr;
}

void Win32Dialog::appendSystemMenuSeparator() {
    AppendMenuW(GetSystemMenu(m_hwnd, FALSE), MF_SEPARATOR, 0, nullptr);
}

void Win32Dialog::appendSystemMenuItem(unsigned command, std::string_view text) {
    AppendMenuW(GetSystemMenu(m_hwnd, FALSE), MF_STRING, command, toWide(text).c_str());
}

void Win32Dialog::enableSystemMenuItem(unsigned command, bool enabled) {
    EnableMenuItem(GetSystemMenu(m_hwnd, FALSE), command,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Win32Dialog::checkSystemMenuItem(unsigned command, bool checked) {
    CheckMenuItem(GetSystemMenu(m_hwnd, FALSE), command,
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32Dialog::isMinimised() const {
    return IsIconic(m_hwnd) != 0;
}

Size Win32Dialog::clientSize() const {
    RECT r{};
    GetClientRect(m_hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

Size Win32Dialog::iconSize() const {
    return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
}

void Win32Dialog::drawIcon(int icon_id, int x, int y) {
    PAINTSTRUCT paint{};
    // BeginPaint also marks the window as painted, so this belongs to the handling of WM_PAINT. It
    // runs for an unknown icon too, or Windows would keep sending the message.
    HDC dc = BeginPaint(m_hwnd, &paint);
    SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (icon_id == IDR_MAINFRAME) {
        DrawIcon(dc, x, y, programIcon(SM_CXICON, SM_CYICON));
    }
    EndPaint(m_hwnd, &paint);
}

ControlWindow* Win32Dialog::controlWindow(int id) {
    HWND control = GetDlgItem(m_hwnd, id);
    if (control == nullptr) {
        return nullptr;
    }
    // One wrapper is kept for each control and owned by the dialog, so repeated calls give the
    // same pointer and the control is not subclassed twice.
    auto& window = m_control_windows[id];
    if (!window) {
        window = std::make_unique<Win32ControlWindow>(*this, control);
    }
    return window.get();
}

std::optional<FontDescription> Win32Dialog::dialogFont() const {
    return windowFont(m_hwnd);
}

Colour Win32Dialog::backgroundColour() const {
    HDC dc = GetDC(m_hwnd);
    const COLORREF colour = GetBkColor(dc);
    ReleaseDC(m_hwnd, dc);
    return colour;
}

}  // namespace lumo
