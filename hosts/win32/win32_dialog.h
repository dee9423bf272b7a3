// A dialog window on Windows: built from the template data in memory, its
// dialog procedure turns window messages into the logic's messages, and it
// carries out the dialog operations the logic asks for with the USER calls
// the original makes.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>

#include "app/dialog_templates.h"
#include "hosts/win32/drop_down_list.h"
#include "platform/dialog_host.h"

namespace lumo {

class Win32ControlWindow;

class Win32Dialog final : public DialogSurface {
public:
    Win32Dialog(const DialogTemplate& dialog, DialogWindow& window);
    ~Win32Dialog() override;
    Win32Dialog(const Win32Dialog&) = delete;
    Win32Dialog& operator=(const Win32Dialog&) = delete;

    // Runs the dialog modally (DialogBoxIndirectParamW); -1 when it could
    // not be created.
    int runModal(HWND owner);

    HWND hwnd() const { return m_hwnd; }
    MessageResult send(const Message& message);

    // DialogSurface
    void setText(int id, std::string_view text) override;
    std::string text(int id) const override;
    void setEnabled(int id, bool enabled) override;
    bool isEnabled(int id) const override;
    void setVisible(int id, bool visible) override;
    bool isVisible(int id) const override;
    void setToolTip(int id, std::string_view text) override;
    int focusedControl() const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void listReset(int id) override;
    int listAdd(int id, std::string_view text) override;
    int listCount(int id) const override;
    void listSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t listItemData(int id, int index) const override;
    void listSetFieldText(int id, int index, std::string_view text) override;
    int listFindExact(int id, int start, std::string_view text) const override;
    void listSelect(int id, int index) override;
    int listSelection(int id) const override;
    void setProgressRange(int id, int low, int high) override;
    void setProgressPos(int id, int position) override;
    TimerId setTimer(TimerId id, unsigned period_ms) override;
    void killTimer(TimerId id) override;
    void messageBox(std::string_view text) override;
    bool askYesNo(std::string_view text) override;
    void endDialog(int result) override;
    void setIcon(IconSize size, int icon_id) override;
    bool hasSystemMenu() const override;
    void appendSystemMenuSeparator() override;
    void appendSystemMenuItem(unsigned command, std::string_view text) override;
    void enableSystemMenuItem(unsigned command, bool enabled) override;
    void checkSystemMenuItem(unsigned command, bool checked) override;
    bool isMinimised() const override;
    Size clientSize() const override;
    Size iconSize() const override;
    void drawIcon(int icon_id, int x, int y) override;
    ControlWindow* controlWindow(int id) override;
    std::optional<FontDescription> dialogFont() const override;
    Colour backgroundColour() const override;

private:
    // The tests' way to make the dialog without a loop of its own.
    friend class Win32DialogPeer;

    static INT_PTR CALLBACK procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    INT_PTR handle(UINT message, WPARAM w, LPARAM l);
    INT_PTR answer(LRESULT value);
    INT_PTR colours(HDC dc, HWND control);
    void drawItem(const DRAWITEMSTRUCT& item);
    // The tooltip's tool for a control.
    TOOLINFOW toolFor(int id) const;
    bool tabFromParkedFocus(bool previous);
    void centreOnOwner();
    LRESULT item(int id, UINT message, WPARAM w = 0, LPARAM l = 0) const;

    const DialogTemplate& m_template;
    DialogWindow& m_window;
    std::vector<std::uint16_t> m_bytes;
    HWND m_hwnd = nullptr;
    bool m_destroyed = false;
    // A control that disabled itself while it had the focus (see setEnabled).
    int m_parked_focus = 0;
    HWND m_tooltip = nullptr;  // the tooltips of the dialog's controls, made when first asked
    ListFieldTexts m_field_texts;
    std::map<int, std::unique_ptr<Win32ControlWindow>> m_control_windows;
};

// The program's name as message boxes show it: its file name without the
// extension.
std::wstring applicationTitle();

}  // namespace lumo
