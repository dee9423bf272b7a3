// A dialog without a display that behaves as every host must: writing an
// edit's text raises its change notification nested in the write, sorted
// lists sort ignoring case, a clicked radio button clears its group before
// the handler runs, timers tick on the fake clock between handlers only, and
// a message box or a child dialog runs a nested loop in which the owner's
// timers and device changes arrive. Tests drive it as a user would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog_templates.h"
#include "fakes/fake_clock.h"
#include "fakes/headless_control_window.h"
#include "platform/dialog_host.h"
#include "platform/list_items.h"

namespace lumo::test {

class HeadlessDialog final : public DialogSurface {
public:
    HeadlessDialog(const DialogTemplate& dialog, DialogWindow& window, FakeClock& clock);

    // Binds the window and runs its start-up; the focus then goes to the
    // first enabled control with a tab stop.
    void open();

    // What a user does.
    void click(int id);
    void type(int id, std::string_view text);  // focus and the text
    // Focus, the whole text selected, then key presses: the first replaces
    // the selection, each goes in at the caret and raises the change
    // notification. A program write puts the caret at the start of the
    // text, as Windows' edit control does.
    void typeKeys(int id, std::string_view keys);
    void focus(int id) { m_focus = id; }
    void spin(int id, int delta);
    void choose(int id, int index);  // picks a list item
    void requestClose();
    void deviceChange();
    MessageResult systemCommand(unsigned command);
    MessageResult send(const Message& message);
    // Lets time pass, delivering the timer ticks that fall due.
    void runFor(std::uint64_t ms);
    // The window goes away: its Destroy handler runs, then the platform
    // drops whatever timers are left.
    void destroy();

    // A static control's own messages, as the pointer moves over it.
    void pointerOver(int id, Point in_dialog);
    std::optional<ControlColours> colours(int id) { return m_window.controlColours(id); }
    HeadlessControlWindow& window(int id);

    // What the dialog shows.
    std::vector<std::string> listTexts(int id) const;
    // What a closed list shows of its selected item; empty when none is.
    std::string fieldText(int id) const;
    bool ended() const { return m_result.has_value(); }
    int result() const { return m_result.value_or(-1); }
    // By the id the logic asked for, or a control's own timer.
    bool timerRunning(TimerId asked, int control = 0) const;
    std::set<TimerId> runningWindowTimers() const;

    std::vector<std::string> message_boxes;
    // Each Yes/No question asked, and the answers a person gives, in order;
    // one not scripted is answered No, as Esc does.
    std::vector<std::string> questions;
    std::vector<bool> answers;
    // Runs inside each message box's nested loop, with this dialog as owner.
    std::function<void(HeadlessDialog&)> while_message_box;
    std::vector<std::pair<unsigned, std::string>> system_menu;  // 0 for a separator
    std::set<unsigned> disabled_menu_items;
    std::set<unsigned> checked_menu_items;
    // A system menu entry chosen as a person can: refused, as the platform
    // refuses it, while it is greyed out; false then.
    bool chooseSystemMenuItem(unsigned command);
    bool has_system_menu = true;
    bool minimised = false;
    // Answer timer ids of its own, as Qt does, rather than the ids asked for.
    bool own_timer_ids = false;
    // Fail every timer, as a system out of timers does.
    bool refuse_timers = false;
    Size client{451, 291};
    Size icon{32, 32};
    std::vector<std::pair<int, int>> icons_drawn;
    std::map<IconSize, int> icons;
    int timer_ticks = 0;
    std::set<TimerId> timers_left_at_destroy;

    // DialogSurface
    void setText(int id, std::string_view text) override;
    std::string text(int id) const override;
    void setEnabled(int id, bool enabled) override { control(id).enabled = enabled; }
    bool isEnabled(int id) const override { return state(id).enabled; }
    void setVisible(int id, bool visible) override { control(id).visible = visible; }
    bool isVisible(int id) const override { return state(id).visible; }
    void setToolTip(int id, std::string_view text) override { control(id).tooltip = text; }
    int focusedControl() const override { return m_focus; }
    std::string toolTip(int id) const { return state(id).tooltip; }
    void setChecked(int id, bool checked) override { control(id).checked = checked; }
    bool isChecked(int id) const override { return state(id).checked; }
    void listReset(int id) override;
    int listAdd(int id, std::string_view text) override { return control(id).items.add(text); }
    int listCount(int id) const override { return state(id).items.count(); }
    void listSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t listItemData(int id, int index) const override;
    void listSetFieldText(int id, int index, std::string_view text) override {
        control(id).items.setField(index, text);
    }
    int listFindExact(int id, int start, std::string_view text) const override;
    void listSelect(int id, int index) override;
    int listSelection(int id) const override { return state(id).selection; }
    void setProgressRange(int id, int low, int high) override;
    void setProgressPos(int id, int position) override { control(id).progress_pos = position; }
    TimerId setTimer(TimerId id, unsigned period_ms) override;
    void killTimer(TimerId id) override;
    void messageBox(std::string_view text) override;
    bool askYesNo(std::string_view text) override;
    void endDialog(int result) override { m_result = result; }
    void setIcon(IconSize size, int icon_id) override { icons[size] = icon_id; }
    bool hasSystemMenu() const override { return has_system_menu; }
    void appendSystemMenuSeparator() override { system_menu.emplace_back(0, ""); }
    void appendSystemMenuItem(unsigned command, std::string_view text) override {
        system_menu.emplace_back(command, std::string(text));
    }
    void enableSystemMenuItem(unsigned command, bool enabled) override;
    void checkSystemMenuItem(unsigned command, bool checked) override;
    bool isMinimised() const override { return minimised; }
    Size clientSize() const override { return client; }
    Size iconSize() const override { return icon; }
    void drawIcon(int, int x, int y) override { icons_drawn.emplace_back(x, y); }
    ControlWindow* controlWindow(int id) override;
    std::optional<FontDescription> dialogFont() const override { return dialog_font; }
    Colour backgroundColour() const override { return rgb(255, 255, 255); }

    std::optional<FontDescription> dialog_font = FontDescription{"MS Shell Dlg", -11};

    struct Control {
        const ControlTemplate* from = nullptr;
        int group = 0;
        std::string text;
        std::string tooltip;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        ListItems items{false};
        int selection = -1;
        int progress_low = 0;
        int progress_high = 100;
        int progress_pos = 0;
        std::size_t caret = 0;  // edits
        std::unique_ptr<HeadlessControlWindow> window;
    };
    const Control& state(int id) const;

private:
    Control& control(int id);
    void command(int id, int code);
    void startTimer(int control, TimerId ticks_as, unsigned period_ms);

    struct Timer {
        unsigned period_ms;
        std::uint64_t due_ms;
    };
    using TimerKey = std::pair<int, TimerId>;  // control (0: the window), id its ticks carry

    const DialogTemplate& m_template;
    DialogWindow& m_window;
    FakeClock& m_clock;
    std::map<int, Control> m_controls;
    std::map<TimerKey, Timer> m_timers;
    std::map<TimerId, TimerId> m_answered;  // window timers: id asked for to id answered
    TimerId m_next_own_id = 1;
    int m_focus = 0;
    std::optional<int> m_result;
};

// Runs dialogs modally: opens them, runs `while_open` as the user's time
// with the box open (the owner's timers may tick there), then asks them to
// close, as a user who closes them; remembers which were shown and for whom.
class HeadlessHost final : public DialogHost {
public:
    explicit HeadlessHost(FakeClock& clock) : m_clock(clock) {}
    void initCommonControls() override { ++common_controls_inits; }
    int runModal(const DialogTemplate& dialog, DialogWindow& window, DialogSurface* owner) override;

    std::function<void(HeadlessDialog& box, DialogSurface* owner)> while_open;
    bool refuse = false;     // the dialog cannot be created
    std::vector<int> shown;  // template ids
    std::vector<DialogSurface*> owners;
    int common_controls_inits = 0;

private:
    FakeClock& m_clock;
};

}  // namespace lumo::test
