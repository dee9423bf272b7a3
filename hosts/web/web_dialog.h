// A dialog window of the page: built from a dialog template as HTML
// elements placed in dialog units, it carries out the dialog operations the
// window's logic asks for (DialogSurface) and turns the page's events into
// the logic's messages. Windows' rules are kept where HTML differs: a
// program's write to an edit raises its change notification, a list's
// selection change comes from the user only, a sorted list sorts, timers
// are periodic and their ids the ones asked for.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "app/dialog_templates.h"
#include "hosts/web/dialog_layout.h"
#include "hosts/web/page_events.h"
#include "platform/dialog_host.h"
#include "platform/list_items.h"

namespace lumo {

class WebControlWindow;
class WebDialogHost;
class WebGraphics;

class WebDialog final : public DialogSurface {
public:
    WebDialog(const DialogTemplate& dialog, DialogWindow& window, WebDialogHost& host,
              WebGraphics& graphics, int number, int owner);
    ~WebDialog() override;
    WebDialog(const WebDialog&) = delete;
    WebDialog& operator=(const WebDialog&) = delete;

    // Draws the dialog, binds the logic and runs its start-up.
    void open();
    // The window goes away: Destroy, then its elements and timers.
    void finish();
    bool ended() const { return m_ended; }
    int result() const { return m_result; }
    int number() const { return m_number; }

    // An event of the page addressed to this dialog, as the logic's message.
    void handle(const PageEvent& event);
    MessageResult send(const Message& message);
    DialogWindow& window() { return m_window; }
    const DialogTemplate& dialogTemplate() const { return m_template; }
    WebGraphics& graphics() { return m_graphics; }
    const DialogLayout& layout() const { return m_layout; }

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
    void setIcon(IconSize, int) override {}
    bool hasSystemMenu() const override;
    void appendSystemMenuSeparator() override;
    void appendSystemMenuItem(unsigned command, std::string_view text) override;
    void enableSystemMenuItem(unsigned command, bool enabled) override;
    void checkSystemMenuItem(unsigned command, bool checked) override;
    bool isMinimised() const override { return false; }
    Size clientSize() const override;
    Size iconSize() const override { return {32, 32}; }
    void drawIcon(int, int, int) override {}
    ControlWindow* controlWindow(int id) override;
    std::optional<FontDescription> dialogFont() const override;
    Colour backgroundColour() const override { return rgb(240, 240, 240); }

    // The control's own timers (ControlWindow::setTimer), ended with it.
    void setControlTimer(int control, unsigned id, unsigned period_ms);
    void killControlTimer(int control, unsigned id);

private:
    struct List {
        ListItems items{true};
        int selection = -1;
    };
    struct Progress {
        int low = 0;
        int high = 100;
        int position = 0;
    };

    void deliver(const PageEvent& event);
    void showList(int id);
    void radioClicked(int id);
    void arrowKey(int id, bool previous);
    const ControlTemplate* templateOf(int id) const { return m_template.control(id); }

    const DialogTemplate& m_template;
    DialogWindow& m_window;
    WebDialogHost& m_host;
    WebGraphics& m_graphics;
    int m_number;
    int m_owner;
    DialogLayout m_layout;
    std::map<int, List> m_lists;
    std::map<int, Progress> m_progress;
    std::set<std::pair<int, TimerId>> m_timers;  // (control, id), control 0 for the window's
    std::map<int, std::unique_ptr<WebControlWindow>> m_control_windows;
    int m_input_focus = 0;  // while the user's input is handled: the focus it was made in
    bool m_ended = false;
    bool m_finished = false;
    int m_result = 0;
};

}  // namespace lumo
