// The dialog window as the window logic sees it: controls reached by their
// ids, window timers, the message box, the system menu, and the messages a
// host delivers. The Qt host, the Win32 host and the tests' headless dialog
// each stand behind this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/control_window.h"
#include "platform/graphics.h"

namespace lumo {

// Notification codes, with the values Windows gives them.
namespace notification {
inline constexpr int kClicked = 0;      // BN_CLICKED, and STN_CLICKED of a static control
inline constexpr int kSelChange = 1;    // CBN_SELCHANGE
inline constexpr int kChange = 0x0300;  // EN_CHANGE
inline constexpr int kDeltaPos = -722;  // UDN_DELTAPOS
}  // namespace notification

// Dialog results and the commands of the default dialog keys.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

using TimerId = std::uintptr_t;

enum class MessageKind {
    SysCommand,     // a system menu command: `command`
    Paint,          // the window needs painting
    QueryDragIcon,  // the icon to show while the minimised window is dragged
    Command,        // a control's notification: `control`, `code`
    Notify,         // a common control's notification: `control`, `code`, `delta`
    Timer,          // a timer's tick: `timer`; `control` is 0 for a window timer,
                    // else the id of the control whose own timer it is
    Close,          // a close request from the title bar, system menu or Alt+F4
    DeviceChange,   // a device arrived or left
    Destroy,        // the window is going away
    // A static control's own messages, for logic that has taken it over
    // (see ControlWindow), each with the control's id in `control` (its
    // colours are asked for by DialogWindow::controlColours):
    SetCursor,        // the pointer is over it: set the cursor or leave it
    MouseMove,        // the pointer moved over it
    EraseBackground,  // its background is to be erased
};

struct Message {
    MessageKind kind = MessageKind::Command;
    int control = 0;
    int code = 0;
    int delta = 0;  // up-down: negative up, positive down
    TimerId timer = 0;
    unsigned command = 0;  // system command value

    static Message controlCommand(int control, int code) {
        Message m;
        m.kind = MessageKind::Command;
        m.control = control;
        m.code = code;
        return m;
    }
    // The up-down control's step: negative up, positive down.
    static Message deltaPos(int control, int delta) {
        Message m;
        m.kind = MessageKind::Notify;
        m.control = control;
        m.code = notification::kDeltaPos;
        m.delta = delta;
        return m;
    }
};

// What a handler answered. A message left unhandled gets the platform's
// default handling (a system command moves or minimises the window, a paint
// message paints the dialog).
struct MessageResult {
    bool handled = false;
    std::intptr_t value = 0;
};

// A static control's colours, asked for before it is drawn.
struct ControlColours {
    Colour text = 0;
    bool transparent = false;  // the text is drawn without filling behind it
    BrushHandle background = BrushHandle::None;
};

enum class IconSize { Big, Small };

class DialogSurface {
public:
    virtual ~DialogSurface() = default;

    // Any control.
    virtual void setText(int id, std::string_view text) = 0;
    virtual std::string text(int id) const = 0;
    virtual void setEnabled(int id, bool enabled) = 0;
    virtual bool isEnabled(int id) const = 0;
    virtual void setVisible(int id, bool visible) = 0;
    virtual bool isVisible(int id) const = 0;
    // The text shown when the pointer rests on the control; empty: none.
    virtual void setToolTip(int id, std::string_view text) = 0;
    // Id of the control that has the keyboard focus, 0 when none has.
    virtual int focusedControl() const = 0;

    // Buttons: check boxes and radio buttons.
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;

    // Drop-down lists. A sorted list inserts each item in case-insensitive
    // alphabetical order and answers where it landed.
    virtual void listReset(int id) = 0;
    virtual int listAdd(int id, std::string_view text) = 0;
    virtual int listCount(int id) const = 0;
    virtual void listSetItemData(int id, int index, std::intptr_t data) = 0;
    virtual std::intptr_t listItemData(int id, int index) const = 0;
    // The text the closed list shows while the item is selected, where the
    // item is too long for it (a port's name without its adapter's
    // product); the opened list shows the item whole. The field text stays
    // with its item; an item without one shows its own text. A text too
    // wide for the closed list ends in an ellipsis where it is cut.
    virtual void listSetFieldText(int id, int index, std::string_view text) = 0;
    // Whole-text search ignoring case, from the item after `start` round to
    // `start` itself; -1 when no item matches.
    virtual int listFindExact(int id, int start, std::string_view text) const = 0;
    virtual void listSelect(int id, int index) = 0;
    virtual int listSelection(int id) const = 0;

    // Progress bars.
    virtual void setProgressRange(int id, int low, int high) = 0;
    virtual void setProgressPos(int id, int position) = 0;

    // Window timers: periodic, delivered as Timer messages on the window's
    // thread; missed ticks are not made up. A tick never arrives inside
    // another handler, except while that handler runs a modal loop (see
    // messageBox and DialogHost::runModal).
    //
    // The answer is the id the ticks will carry and the only id killTimer
    // takes. It may differ from the id asked for: toolkits choose timer ids
    // of their own. The logic therefore keeps the answered id and kills
    // that one. Asking again for an id that runs restarts that timer's
    // period; the answer may then be a new id, and the old one is dead.
    // 0 means the timer could not be started.
    virtual TimerId setTimer(TimerId id, unsigned period_ms) = 0;
    virtual void killTimer(TimerId id) = 0;

    // A modal message box owned by this window, with an OK button, titled
    // with the application's name. It runs a nested message loop until the
    // user closes it: meanwhile this window's timers and device changes are
    // delivered to it, as on Windows and in Qt, while clicks and keys on
    // this window are blocked.
    virtual void messageBox(std::string_view text) = 0;
    // A modal question, run as messageBox is, with Yes and No buttons; No is
    // the default, and Esc or closing it answers No. True for Yes.
    virtual bool askYesNo(std::string_view text) = 0;

    // Ends the modal dialog with the given result.
    virtual void endDialog(int result) = 0;

    virtual void setIcon(IconSize size, int icon_id) = 0;

    // The window's system menu: false when the window has none.
    virtual bool hasSystemMenu() const = 0;
    virtual void appendSystemMenuSeparator() = 0;
    virtual void appendSystemMenuItem(unsigned command, std::string_view text) = 0;
    // An entry appended so: greyed out and not to be chosen, or not; with a
    // check mark before its text, or not. An entry starts enabled, unchecked.
    virtual void enableSystemMenuItem(unsigned command, bool enabled) = 0;
    virtual void checkSystemMenuItem(unsigned command, bool checked) = 0;

    // Painting while minimised.
    virtual bool isMinimised() const = 0;
    virtual Size clientSize() const = 0;
    virtual Size iconSize() const = 0;
    // Erases the background and draws the icon at a client position.
    virtual void drawIcon(int icon_id, int x, int y) = 0;

    // A control's own window, for logic that takes the control over; null
    // when the control does not exist.
    virtual ControlWindow* controlWindow(int id) = 0;
    // The dialog's font, as the template names it.
    virtual std::optional<FontDescription> dialogFont() const = 0;
    // The background colour a fresh device context of the dialog carries.
    virtual Colour backgroundColour() const = 0;
};

}  // namespace lumo
