#include "fakes/headless_dialog.h"

#include <algorithm>

#include "app/control_ids.h"

#include <stdexcept>

namespace lumo::test {

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialog, DialogWindow& window, FakeClock& clock)
    : m_template(dialog), m_window(window), m_clock(clock) {
    int group = 0;
    for (const auto& c : dialog.controls) {
        // Counted before controls without an id are skipped, so such a control can still start a
        // new group for those after it.
        if (c.has(style::kGroup)) {
            ++group;
        }
        if (c.id == kNoControlId) {
            continue;
        }
        Control state;
        state.from = &c;
        state.group = group;
        state.text = c.caption;
        state.enabled = !c.has(style::kDisabled);
        state.visible = !c.has(style::kHidden);
        state.items = ListItems(c.has(style::kSorted));
        // The state moves into the map first because the window built below keeps a reference to
        // its text; map nodes stay put as other controls are added.
        Control& added = m_controls[c.id] = std::move(state);
        if (c.kind == ControlKind::StaticText) {
            // Two pixels a dialog unit.
            const Rect at{2 * c.rect.x, 2 * c.rect.y, 2 * (c.rect.x + c.rect.width),
                          2 * (c.rect.y + c.rect.height)};
            const int id = c.id;
            added.window = std::make_unique<HeadlessControlWindow>(
                added.text, at, [this, id](unsigned timer, unsigned period_ms, bool running) {
                    if (running) {
                        startTimer(id, timer, period_ms);
                    } else {
                        m_timers.erase({id, timer});
                    }
                });
            added.window->setStyle(staticStyleOf(c));
        }
    }
}

// Gives null for an unknown id or a control that is not static text, where window() throws
// std::out_of_range.
ControlWindow* HeadlessDialog::controlWindow(int id) {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.window.get();
}

HeadlessControlWindow& HeadlessDialog::window(int id) {
    HeadlessControlWindow* w = control(id).window.get();
    if (w == nullptr) {
        throw std::out_of_range("no control window " + std::to_string(id));
    }
    return *w;
}

void HeadlessDialog::pointerOver(int id, Point in_dialog) {
    // Stored before the messages go out, as they carry no coordinates themselves.
    window(id).pointerAt(in_dialog);
    Message m;
    m.control = id;
    m.kind = MessageKind::SetCursor;
    send(m);
    m.kind = MessageKind::MouseMove;
    send(m);
}

const HeadlessDialog::Control& HeadlessDialog::state(int id) const {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) {
        throw std::out_of_range("no control " + std::to_string(id));
    }
    return it->second;
}

HeadlessDialog::Control& HeadlessDialog::control(int id) {
    return const_cast<Control&>(state(id));
}

void HeadlessDialog::open() {
    m_window.attach(*this);
    m_window.OnInitDialog();
    for (const auto& c : m_template.controls) {
        if (c.id != kNoControlId && c.has(style::kTabStop) && isEnabled(c.id) && isVisible(c.id)) {
            m_focus = c.id;
            break;
        }
    }
}

MessageResult HeadlessDialog::send(const Message& message) {
    return m_window.dispatch(message);
}

void HeadlessDialog::command(int id, int code) {
    send(Message::controlCommand(id, code));
}

void HeadlessDialog::click(int id) {
    Control& c = control(id);
    if (!c.enabled || !c.visible) {
        return;
    }
    m_focus = id;
    if (c.from->kind == ControlKind::AutoRadio) {
        for (auto& [other_id, other] : m_controls) {
            if (other.group == c.group && other.from->kind == ControlKind::AutoRadio) {
                other.checked = other_id == id;
            }
        }
    }
    command(id, notification::kClicked);
}

void HeadlessDialog::type(int id, std::string_view new_text) {
    if (!isEnabled(id) || !isVisible(id)) {
        return;  // a disabled edit takes no keys
    }
    m_focus = id;
    setText(id, new_text);
}

void HeadlessDialog::typeKeys(int id, std::string_view keys) {
    if (!isEnabled(id) || !isVisible(id)) {
        return;
    }
    m_focus = id;
    control(id).text.clear();
    control(id).caret = 0;
    for (char key : keys) {
        // Text and caret are read afresh for each key because the handler may have rewritten them.
        // If keys "12" are typed and the handler writes "1" back after the first, the caret
        // returns to 0 and the text ends as "21".
        Control& c = control(id);
        c.text.insert(c.caret, 1, key);
        ++c.caret;
        command(id, notification::kChange);
    }
}

void HeadlessDialog::spin(int id, int delta) {
    send(Message::deltaPos(id, delta));
}

void HeadlessDialog::choose(int id, int index) {
    listSelect(id, index);
    command(id, notification::kSelChange);
}

void HeadlessDialog::requestClose() {
    send(Message{MessageKind::Close});
}

void HeadlessDialog::deviceChange() {
    send(Message{MessageKind::DeviceChange});
}

MessageResult HeadlessDialog::systemCommand(unsigned value) {
    Message m;
    m.kind = MessageKind::SysCommand;
    m.command = value;
    return send(m);
}

void HeadlessDialog::destroy() {
    send(Message{MessageKind::Destroy});
    // Taken after the Destroy handler and before the clear, so it holds the window timers that
    // handler left running, without the controls' own timers.
    timers_left_at_destroy = runningWindowTimers();
    m_timers.clear();
    m_answered.clear();
}

void HeadlessDialog::messageBox(std::string_view text) {
    message_boxes.emplace_back(text);
    if (while_message_box) {
        while_message_box(*this);
    }
}

bool HeadlessDialog::askYesNo(std::string_view text) {
    questions.emplace_back(text);
    const bool yes = questions.size() <= answers.size() && answers[questions.size() - 1];
    if (while_message_box) {
        while_message_box(*this);
    }
    return yes;
}

namespace {

bool inMenu(const std::vector<std::pair<unsigned, std::string>>& menu, unsigned command) {
    return std::any_of(menu.begin(), menu.end(),
                       [command](const auto& entry) { return entry.first == command; });
}

// Windows ignores a change to an entry the menu does not hold; so does the
// headless menu, so that a test sees a change made before the entry exists.
void mark(const std::vector<std::pair<unsigned, std::string>>& menu, std::set<unsigned>& marked,
          unsigned command, bool on) {
    if (!inMenu(menu, command)) {
        return;
    }
    if (on) {
        marked.insert(command);
    } else {
        marked.erase(command);
    }
}

}  // namespace

void HeadlessDialog::enableSystemMenuItem(unsigned command, bool enabled) {
    mark(system_menu, disabled_menu_items, command, !enabled);
}

void HeadlessDialog::checkSystemMenuItem(unsigned command, bool checked) {
    mark(system_menu, checked_menu_items, command, checked);
}

bool HeadlessDialog::chooseSystemMenuItem(unsigned command) {
    if (!inMenu(system_menu, command) || disabled_menu_items.count(command) != 0) {
        return false;
    }
    systemCommand(command);
    return true;
}

// Ticks go out in due order up to and including the end time, and equal due times go to the lowest
// key. If handlers take no time, periods of 100 and 250 started at 0 tick at 100, 200, 250 and 300
// in runFor(300).
void HeadlessDialog::runFor(std::uint64_t ms) {
    const std::uint64_t end = m_clock.nowMs() + ms;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (next == m_timers.end() || it->second.due_ms < next->second.due_ms) {
                next = it;
            }
        }
        if (next == m_timers.end() || next->second.due_ms > end) {
            break;
        }
        if (next->second.due_ms > m_clock.nowMs()) {
            m_clock.sleepMs(static_cast<std::uint32_t>(next->second.due_ms - m_clock.nowMs()));
        }
        // The key is copied and the next due time set before sending, because the handler may kill
        // this timer, which invalidates the iterator, or restart it, whose new due time must
        // stand.
        const TimerKey key = next->first;
        next->second.due_ms += next->second.period_ms;
        ++timer_ticks;
        Message tick;
        tick.kind = MessageKind::Timer;
        tick.control = key.first;
        tick.timer = key.second;
        send(tick);
        // Ticks that fell due while the handler ran come as one tick, not many.
        if (auto it = m_timers.find(key);
            it != m_timers.end() && it->second.due_ms < m_clock.nowMs()) {
            it->second.due_ms = m_clock.nowMs();
        }
    }
    // Handlers that sleep can carry the clock past the end, where this unsigned subtraction would
    // wrap.
    if (m_clock.nowMs() < end) {
        m_clock.sleepMs(static_cast<std::uint32_t>(end - m_clock.nowMs()));
    }
}

std::vector<std::string> HeadlessDialog::listTexts(int id) const {
    std::vector<std::string> texts;
    const auto& items = state(id).items;
    for (int i = 0; i < items.count(); ++i) {
        texts.push_back(items.at(i).text);
    }
    return texts;
}

std::string HeadlessDialog::fieldText(int id) const {
    const Control& c = state(id);
    return c.items.valid(c.selection) ? c.items.at(c.selection).fieldText() : std::string();
}

void HeadlessDialog::setText(int id, std::string_view new_text) {
    Control& c = control(id);
    c.text = std::string(new_text);
    c.caret = 0;
    if (c.from->kind == ControlKind::Edit) {
        command(id, notification::kChange);  // nested in the write, as Windows does
    }
}

std::string HeadlessDialog::text(int id) const {
    const Control& c = state(id);
    if (c.from->kind == ControlKind::DropDownList) {
        return c.items.valid(c.selection) ? c.items.at(c.selection).text : std::string();
    }
    return c.text;
}

void HeadlessDialog::listReset(int id) {
    Control& c = control(id);
    c.items.clear();
    c.selection = -1;
}

void HeadlessDialog::listSetItemData(int id, int index, std::intptr_t data) {
    control(id).items.setData(index, data);
}

std::intptr_t HeadlessDialog::listItemData(int id, int index) const {
    return state(id).items.dataAt(index);
}

int HeadlessDialog::listFindExact(int id, int start, std::string_view find) const {
    return state(id).items.findExact(start, find);
}

void HeadlessDialog::listSelect(int id, int index) {
    Control& c = control(id);
    // An index outside the list clears the selection, and fieldText is then empty.
    c.selection = c.items.valid(index) ? index : -1;
}

void HeadlessDialog::setProgressRange(int id, int low, int high) {
    Control& c = control(id);
    c.progress_low = low;
    c.progress_high = high;
}

void HeadlessDialog::startTimer(int control_id, TimerId ticks_as, unsigned period_ms) {
    m_timers[{control_id, ticks_as}] = Timer{period_ms, m_clock.nowMs() + period_ms};
}

TimerId HeadlessDialog::setTimer(TimerId id, unsigned period_ms) {
    if (refuse_timers) {
        return 0;
    }
    TimerId answer = id;
    // With the counter at 1, asking for id 7 answers 1; asking for 7 again erases timer 1 and
    // answers 2.
    if (own_timer_ids) {
        // A timer asked for again is replaced: its old id is dead.
        if (auto it = m_answered.find(id); it != m_answered.end()) {
            m_timers.erase({0, it->second});
        }
        answer = m_next_own_id++;
    }
    m_answered[id] = answer;
    startTimer(0, answer, period_ms);
    return answer;
}

void HeadlessDialog::killTimer(TimerId id) {
    // Takes the id setTimer answered, not the one asked for. The m_answered entry stays, which is
    // why timerRunning also looks in m_timers.
    m_timers.erase({0, id});
}

bool HeadlessDialog::timerRunning(TimerId asked, int control_id) const {
    if (control_id != 0) {
        return m_timers.count({control_id, asked}) != 0;
    }
    auto it = m_answered.find(asked);
    return it != m_answered.end() && m_timers.count({0, it->second}) != 0;
}

std::set<TimerId> HeadlessDialog::runningWindowTimers() const {
    std::set<TimerId> running;
    for (const auto& [key, timer] : m_timers) {
        if (key.first == 0) {
            running.insert(key.second);
        }
    }
    return running;
}

int HeadlessHost::runModal(const DialogTemplate& dialog, DialogWindow& window,
                           DialogSurface* owner) {
    if (refuse) {
        return -1;
    }
    shown.push_back(dialog.id);
    owners.push_back(owner);
    HeadlessDialog box(dialog, window, m_clock);
    box.open();
    if (while_open) {
        while_open(box, owner);
    }
    // The hook may have ended the dialog already, and then no close is requested. Destroy runs
    // either way, and the result is -1 if endDialog was never called.
    if (!box.ended()) {
        box.requestClose();
    }
    box.destroy();
    return box.result();
}

}  // namespace lumo::test
