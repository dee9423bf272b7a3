// The dialog window as the window logic sees it: controls reached by their
// ids, window timers, the message box, the system menu, and the messages a
// host delivers. The Qt host, the Win32 host and the tests' headless dialog
// each stand behind this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// Notification codes, with the values Windows gives them.
namespace notification {
inline constexpr int kClicked = 0;      // BN_CLICKED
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
    Timer,          // a window timer's tick: `timer`
    Close,          // a close request from the title bar, system menu or Alt+F4
    DeviceChange,   // a device arrived or left
    Destroy,        // the window is going away
};

struct Message {
    MessageKind kind = MessageKind::Command;
    int control = 0;
    int code = 0;
    int delta = 0;  // up-down: negative up, positive down
    TimerId timer = 0;
    unsigned command = 0;  // system command value
};

// What a handler answered. A message left unhandled gets the platform's
// default handling (a system command moves or minimises the window, a paint
// message paints the dialog).
struct MessageResult {
    bool handled = false;
    std::intptr_t value = 0;
};

struct Size {
    int width = 0;
    int height = 0;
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
    // Whole-text search ignoring case, from the item after `start` round to
    // `start` itself; -1 when no item matches.
    virtual int listFindExact(int id, int start, std::string_view text) const = 0;
    virtual void listSelect(int id, int index) = 0;
    virtual int listSelection(int id) const = 0;

    // Progress bars.
    virtual void setProgressRange(int id, int low, int high) = 0;
    virtual void setProgressPos(int id, int position) = 0;

    // Window timers: periodic, delivered as Timer messages on the window's
    // thread, never inside another handler. Setting a running timer again
    // starts its period anew. Answers the timer's id, 0 on failure.
    virtual TimerId setTimer(TimerId id, unsigned period_ms) = 0;
    virtual void killTimer(TimerId id) = 0;

    // A message box with an OK button, titled with the application's name.
    virtual void messageBox(std::string_view text) = 0;

    // Ends the modal dialog with the given result.
    virtual void endDialog(int result) = 0;

    virtual void setIcon(IconSize size, int icon_id) = 0;

    // The window's system menu: false when the window has none.
    virtual bool hasSystemMenu() const = 0;
    virtual void appendSystemMenuSeparator() = 0;
    virtual void appendSystemMenuItem(unsigned command, std::string_view text) = 0;

    // Painting while minimised.
    virtual bool isMinimised() const = 0;
    virtual Size clientSize() const = 0;
    virtual Size iconSize() const = 0;
    // Erases the background and draws the icon at a client position.
    virtual void drawIcon(int icon_id, int x, int y) = 0;
};

}  // namespace lumo
