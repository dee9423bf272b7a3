/*
 * Runs one dialog between the page and the window's logic. Page events come in through handle, are
 * turned into messages by deliver and reach the logic through send; the logic answers by calling
 * the surface methods, which pass its wishes on to the page. Lists, progress values and live
 * timers are kept here, while texts of other controls, check marks and enabled states are read
 * back from the page. open has to come first, and after finish no message reaches the logic.
 * Handlers may nest, since a surface call such as setText or messageBox can deliver further
 * messages before it returns.
 */
#include "hosts/web/web_dialog.h"

#include <nlohmann/json.hpp>

#include "app/control_ids.h"
#include "hosts/web/page_calls.h"
#include "hosts/web/web_control_window.h"
#include "hosts/web/web_dialog_host.h"
#include "hosts/web/web_graphics.h"

namespace lumo {

WebDialog::WebDialog(const DialogTemplate& dialog, DialogWindow& window, WebDialogHost& host,
                     WebGraphics& graphics, int number, int owner)
    : m_template(dialog),
      m_window(window),
      m_host(host),
      m_graphics(graphics),
      m_number(number),
      m_owner(owner),
      m_layout(dialog) {}

WebDialog::~WebDialog() {
    // Does nothing after an ordinary run, where finish was already called; otherwise the logic
    // still gets its Destroy here.
    finish();
}

void WebDialog::open() {
    // The elements must exist before the logic is attached and started, because OnInitDialog fills
    // them through this surface.
    page::openDialog(m_number, m_layout.specJson(m_owner));
    m_window.attach(*this);
    // True asks for the default focus, as in Windows; with false the focus stays where the logic
    // put it.
    if (m_window.OnInitDialog()) {
        page::focusFirst(m_number);
    }
}

void WebDialog::finish() {
    if (m_finished) {
        return;
    }
    send(Message{MessageKind::Destroy});
    // Set only after Destroy has gone out, because send drops every message once it is set. The
    // control windows go after that, so the logic can still use them while it handles Destroy.
    m_finished = true;
    m_timers.clear();
    m_control_windows.clear();
    page::closeDialog(m_number);  // its timers with it
}

MessageResult WebDialog::send(const Message& message) {
    return m_finished ? MessageResult{} : m_window.dispatch(message);
}

void WebDialog::handle(const PageEvent& event) {
    // The window sees the focus the user's input was made in; a timer's
    // tick arriving inside a handler's modal loop, the focus as it is.
    const int outer = m_input_focus;
    m_input_focus = event.kind == PageEvent::Kind::Timer ? 0 : event.focus;
    deliver(event);
    // Put back rather than cleared, since handlers nest: with input made in control 5, a tick in
    // its modal loop sets 0 for its own duration, and the outer handler then sees 5 again.
    m_input_focus = outer;
}

void WebDialog::deliver(const PageEvent& event) {
    using K = PageEvent::Kind;
    const ControlTemplate* c = templateOf(event.control);
    // Input that waited while a handler ran meets the controls as they are
    // now: a button the handler disabled (Close, while an upload starts)
    // takes no click, as a disabled Windows control takes none.
    const bool input = event.kind == K::Click || event.kind == K::Select ||
                       event.kind == K::Change || event.kind == K::UpDown;
    // Arrow keys, timers, Close and menu commands are not held back here. An id without a template
    // passes too, as there is no control to ask about.
    if (input && c != nullptr && !isEnabled(event.control)) {
        return;
    }
    Message m;
    switch (event.kind) {
        case K::Click:
            if (c != nullptr && c->kind == ControlKind::AutoRadio) {
                radioClicked(event.control);
            } else if (c != nullptr && c->kind == ControlKind::StaticText) {
                // The control window is created here if the logic has not asked for it yet, and
                // then has the template's style. One the logic has changed with setStyle answers
                // with the changed bits, so a text can become clickable at run time.
                auto* own = dynamic_cast<WebControlWindow*>(controlWindow(event.control));
                if ((own->style() & static_style::kNotify) != 0) {
                    send(Message::controlCommand(event.control, notification::kClicked));
                }
            } else {
                send(Message::controlCommand(event.control, notification::kClicked));
            }
            return;
        case K::Change:
            // The typing takes effect in its turn, as Windows applies the keys
            // that waited in its queue.
            page::setText(m_number, event.control, event.text);
            // The text was written with the page call and not with the member setText, which would
            // send a change notification of its own and run the handler twice.
            send(Message::controlCommand(event.control, notification::kChange));
            return;
        case K::Select:
            if (m_lists.count(event.control) != 0) {
                // Stored before the notification, so that a handler calling text or listSelection
                // gets the new choice.
                m_lists[event.control].selection = event.index;
            }
            send(Message::controlCommand(event.control, notification::kSelChange));
            return;
        case K::UpDown:
            send(Message::deltaPos(event.control, event.delta));
            return;
        case K::Arrow:
            // A key goes to the control that has the focus when its turn
            // comes, as Windows hands keys on: an earlier key may have moved it.
            arrowKey(page::focused(m_number) != 0 ? page::focused(m_number) : event.control,
                     event.previous);
            return;
        case K::Close:
            send(Message{MessageKind::Close});
            return;
        case K::SysCommand:
            m.kind = MessageKind::SysCommand;
            m.command = event.command;
            send(m);
            return;
        case K::MouseMove:
            m.kind = MessageKind::SetCursor;
            m.control = event.control;
            // SetCursor goes ahead of MouseMove for the same control, the order Windows uses, so
            // the cursor is settled before the move is handled.
            send(m);
            m.kind = MessageKind::MouseMove;
            send(m);
            return;
        case K::Timer:
            // A tick may already be waiting when its timer is killed. The kill took the pair out
            // of the set, so the late tick is dropped here.
            if (m_timers.count({event.control, event.timer}) != 0) {
                m.kind = MessageKind::Timer;
                m.control = event.control;
                m.timer = event.timer;
                send(m);
            }
            return;
        case K::DeviceChange:
            send(Message{MessageKind::DeviceChange});
            return;
        default:
            return;
    }
}

// Selected and the rest of the group cleared (the page has shown it so
// already), then the handler.
void WebDialog::radioClicked(int id) {
    // One group number per control, in the order of the template's list, so the same index serves
    // both. For an AutoRadio in group 2, each AutoRadio numbered 2 is rewritten, checked only
    // where the id matches; other kinds in the group are left alone.
    const std::vector<int> groups = groupNumbers(m_template);
    const auto& list = m_template.controls;
    int group = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        group = list[i].id == id ? groups[i] : group;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind == ControlKind::AutoRadio && groups[i] == group) {
            page::setChecked(m_number, list[i].id, list[i].id == id);
        }
    }
    // Sent after the whole group is updated, so the handler finds one button checked.
    send(Message::controlCommand(id, notification::kClicked));
}

// An arrow key: within a radio group to the next usable button, which is
// selected; in an up-down's buddy, the up-down's step.
void WebDialog::arrowKey(int id, bool previous) {
    const ControlTemplate* c = templateOf(id);
    if (c == nullptr) {
        return;
    }
    if (c->kind == ControlKind::Edit) {
        const auto& list = m_template.controls;
        // The control listed right after the edit is taken as its up-down and gets a step of -1 or
        // 1. The loop stops one short of the end so that i + 1 stays inside the list.
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i].id == id) {
                send(Message::deltaPos(list[i + 1].id, previous ? -1 : 1));
            }
        }
        return;
    }
    const int to = nextGroupItem(m_template, id, previous, [this](const ControlTemplate& o) {
        return o.kind == ControlKind::AutoRadio && isEnabled(o.id) && isVisible(o.id);
    });
    // Getting the same id back means there is no other button to go to, and then no click is
    // reported.
    if (to != id) {
        page::focus(m_number, to);
        radioClicked(to);
    }
}

// ---- Controls ----

void WebDialog::setText(int id, std::string_view text) {
    page::setText(m_number, id, text);
    const ControlTemplate* c = templateOf(id);
    // The page already holds the new text when the handler runs. A handler that writes to the same
    // edit comes back through here, so it needs a condition that ends the chain.
    if (c != nullptr && c->kind == ControlKind::Edit) {
        send(Message::controlCommand(id, notification::kChange));  // nested, as Windows does
    }
}

std::string WebDialog::text(int id) const {
    const ControlTemplate* c = templateOf(id);
    // A drop-down's text is answered from the items kept here, and is empty while nothing valid is
    // selected.
    if (c != nullptr && c->kind == ControlKind::DropDownList) {
        const auto it = m_lists.find(id);
        if (it == m_lists.end() || !it->second.items.valid(it->second.selection)) {
            return {};
        }
        return it->second.items.at(it->second.selection).text;
    }
    return page::text(m_number, id);
}

void WebDialog::setEnabled(int id, bool enabled) {
    page::setEnabled(m_number, id, enabled);
}

bool WebDialog::isEnabled(int id) const {
    return page::isEnabled(m_number, id);
}

void WebDialog::setVisible(int id, bool visible) {
    page::setVisible(m_number, id, visible);
}

bool WebDialog::isVisible(int id) const {
    return page::isVisible(m_number, id);
}

void WebDialog::setToolTip(int id, std::string_view text) {
    page::setToolTip(m_number, id, text);
}

int WebDialog::focusedControl() const {
    // During input this is the focus the user acted in, even if the handler has moved it since;
    // otherwise the page is asked.
    return m_input_focus != 0 ? m_input_focus : page::focused(m_number);
}

void WebDialog::setChecked(int id, bool checked) {
    page::setChecked(m_number, id, checked);
}

bool WebDialog::isChecked(int id) const {
    return page::isChecked(m_number, id);
}

void WebDialog::showList(int id) {
    // Every change sends the whole list with its selection, so the page needs no knowledge of
    // sorting or shifted indexes.
    const List& list = m_lists[id];
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < list.items.count(); ++i) {
        items.push_back(list.items.at(i).text);
    }
    page::setList(m_number, id, items.dump(), list.selection);
}

void WebDialog::listReset(int id) {
    m_lists[id] = List{};
    showList(id);
}

int WebDialog::listAdd(int id, std::string_view text) {
    List& list = m_lists[id];
    const int at = list.items.add(text);
    // The list sorts, so a new item may land ahead of the selected one. With 2 selected, an item
    // added at 1 moves the selection to 3, and one added at 3 leaves it at 2.
    if (list.selection >= at) {
        ++list.selection;
    }
    showList(id);
    return at;
}

int WebDialog::listCount(int id) const {
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? 0 : it->second.items.count();
}

void WebDialog::listSetItemData(int id, int index, std::intptr_t data) {
    m_lists[id].items.setData(index, data);
}

std::intptr_t WebDialog::listItemData(int id, int index) const {
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? -1 : it->second.items.dataAt(index);
}

// The page's closed list shows the whole item; the field text is kept with
// its item.
void WebDialog::listSetFieldText(int id, int index, std::string_view text) {
    m_lists[id].items.setField(index, text);
}

int WebDialog::listFindExact(int id, int start, std::string_view text) const {
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? -1 : it->second.items.findExact(start, text);
}

void WebDialog::listSelect(int id, int index) {
    List& list = m_lists[id];
    // An index outside the list clears the selection. No message is sent, as the logic made this
    // change itself.
    list.selection = list.items.valid(index) ? index : -1;
    page::listSelect(m_number, id, list.selection);
}

int WebDialog::listSelection(int id) const {
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? -1 : it->second.selection;
}

void WebDialog::setProgressRange(int id, int low, int high) {
    // The range and the position are set by separate calls but sent together, so each call keeps
    // the other's last value; a new bar starts at 0 in a range of 0 to 100.
    Progress& p = m_progress[id];
    p.low = low;
    p.high = high;
    page::setProgress(m_number, id, p.low, p.high, p.position);
}

void WebDialog::setProgressPos(int id, int position) {
    Progress& p = m_progress[id];
    p.position = position;
    page::setProgress(m_number, id, p.low, p.high, p.position);
}

// ---- The window ----

TimerId WebDialog::setTimer(TimerId id, unsigned period_ms) {
    // Zero is refused and returned as the sign that no timer runs.
    if (id == 0) {
        return 0;
    }
    // Noted under control 0, which keeps the window's timer 1 apart from a control's timer 1.
    // Setting a running id again leaves a single entry.
    m_timers.insert({0, id});
    page::setTimer(m_number, 0, id, period_ms);
    return id;
}

void WebDialog::killTimer(TimerId id) {
    m_timers.erase({0, id});
    page::killTimer(m_number, 0, id);
}

void WebDialog::setControlTimer(int control, unsigned id, unsigned period_ms) {
    m_timers.insert({control, id});
    page::setTimer(m_number, control, id, period_ms);
}

void WebDialog::killControlTimer(int control, unsigned id) {
    m_timers.erase({control, id});
    page::killTimer(m_number, control, id);
}

void WebDialog::messageBox(std::string_view text) {
    // Returns only once the box is clicked away; events routed meanwhile can run other handlers of
    // this dialog.
    m_host.runMessageBox(*this, text);
}

// The page offers settings files through buttons of its own, not through
// the window, whose only question is about them: none is asked here, and the
// answer is the question's default, No.
bool WebDialog::askYesNo(std::string_view) {
    return false;
}

void WebDialog::endDialog(int result) {
    // Only marks the dialog. The modal loop looks at the mark after the current event has been
    // handled, so the rest of the calling handler still runs with the elements in place.
    m_ended = true;
    m_result = result;
}

bool WebDialog::hasSystemMenu() const {
    return m_template.has(dialog_style::kSystemMenu);
}

void WebDialog::appendSystemMenuSeparator() {
    page::addMenuItem(m_number, 0, "");
}

void WebDialog::appendSystemMenuItem(unsigned command, std::string_view text) {
    page::addMenuItem(m_number, command, text);
}

void WebDialog::enableSystemMenuItem(unsigned command, bool enabled) {
    page::enableMenuItem(m_number, command, enabled);
}

void WebDialog::checkSystemMenuItem(unsigned command, bool checked) {
    page::checkMenuItem(m_number, command, checked);
}

Size WebDialog::clientSize() const {
    return m_layout.clientSize();
}

ControlWindow* WebDialog::controlWindow(int id) {
    const ControlTemplate* c = templateOf(id);
    if (c == nullptr || id == kNoControlId) {
        return nullptr;
    }
    // Made at the first request and kept until finish, so the logic may hold the pointer and finds
    // its style, font and rectangle unchanged at the next call.
    auto& window = m_control_windows[id];
    if (!window) {
        window = std::make_unique<WebControlWindow>(*this, *c);
    }
    return window.get();
}

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11, returned
// as -11, and 9 points give -12.
std::optional<FontDescription> WebDialog::dialogFont() const {
    // A negative height is the character height, in pixels at 96 dpi.
    return FontDescription{m_template.font, -(m_template.point_size * 96 + 36) / 72};
}

}  // namespace lumo
