/*
 * Runs a dialog's logic, a DialogWindow, on Qt widgets laid out from a DialogTemplate. What the
 * user does becomes a Message that passes through send to the logic, and the logic answers by
 * calling back with control ids, which are looked up in m_controls. Changes made by the logic are
 * mostly kept from coming back as user actions by blocking the widget's signals. open attaches the
 * logic before it initializes, run then enters Qt's event loop, and finish sends Destroy, after
 * which send drops whatever still arrives. Closing is a request to the logic; endDialog carries it
 * out.
 */
#include "hosts/qt/qt_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimerEvent>

#include "app/control_ids.h"
#include "app/resources.h"
#include "hosts/qt/qt_graphics.h"
#include "hosts/qt/static_control.h"

namespace lumo {

namespace {

// The length is passed along because a string_view need not end in a zero byte. The text is read
// as UTF-8.
QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/lumo/lumo-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

// The dialog font: the desktop's own face at the template's point size, as
// "MS Shell Dlg" stands for the system's dialog face on Windows.
QFont dialogFontFor(const DialogTemplate& dialog) {
    QFont font = QApplication::font();
    font.setPointSize(dialog.point_size);
    return font;
}

}  // namespace

// Measures the average width over the 52 Latin letters and takes the font's height. By the Windows
// rule four horizontal units make one average width and eight vertical units one height, so with a
// base of 8 by 16 pixels a template of 200 by 100 units becomes 400 by 200 pixels.
DialogBaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {averageCharWidth(letters), metrics.height()};
}

// The order matters: the font is set before the base units are measured from it, and the units are
// needed for the dialog's size, so build comes last, when font, units and window flags are
// settled.
QtDialog::QtDialog(const DialogTemplate& dialog, DialogWindow& window, QtGraphics& graphics,
                   QWidget* owner)
    : QDialog(owner), m_template(dialog), m_window(window), m_graphics(graphics) {
    setFont(dialogFontFor(dialog));
    m_base = baseUnitsOf(font());
    setWindowTitle(qtext(dialog.caption));
    // CustomizeWindowHint turns off Qt's default title bar buttons, so the window gets just those
    // the template's styles add below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog.has(dialog_style::kSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (dialog.has(dialog_style::kMinimizeBox)) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (dialog.has(dialog_style::kAppWindow)) {
        // Qt::Dialog includes the bit of Qt::Window, so clearing it takes that bit away too and it
        // must be put back.
        flags = (flags & ~Qt::Dialog) | Qt::Window;  // a taskbar entry of its own
    }
    setWindowFlags(flags);
    setFixedSize(dialogUnitsToPixelsX(dialog.width, m_base),
                 dialogUnitsToPixelsY(dialog.height, m_base));
    setSizeGripEnabled(false);
    build();
}

QWidget* QtDialog::control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.widget;
}

// Write through this reference just for ids known to be in m_controls: an unknown id is answered
// with the one empty Control that all unknown ids share.
QtDialog::Control& QtDialog::at(int id) {
    return const_cast<Control&>(std::as_const(*this).at(id));
}

// The empty Control lets a reader such as listCount treat an unknown id as a list without items.
const QtDialog::Control& QtDialog::at(int id) const {
    static const Control none;
    auto it = m_controls.find(id);
    return it == m_controls.end() ? none : it->second;
}

// After finish the logic has had its Destroy and must not be called again, so late events get an
// empty result.
MessageResult QtDialog::send(const Message& message) {
    if (m_finished) {
        return {};
    }
    return m_window.dispatch(message);
}

void QtDialog::command(int id, int code) {
    send(Message::controlCommand(id, code));
}

// Keeps the group exclusive by the template's group numbers: one pass checks the clicked button
// and unchecks the others. The command goes out last, so the logic already reads the new choice
// when it asks isChecked.
void QtDialog::radioClicked(int id) {
    const Control& clicked = at(id);
    for (auto& [other_id, other] : m_controls) {
        if (other.group == clicked.group && other.from->kind == ControlKind::AutoRadio) {
            static_cast<QRadioButton*>(other.widget)->setChecked(other_id == id);
        }
    }
    command(id, notification::kClicked);
}

// The logic is attached first because OnInitDialog calls back into this object, and it runs before
// show so that the dialog appears already filled. When it returns true, the first enabled, visible
// tab stop in template order gets the focus; false means the logic has placed the focus itself.
void QtDialog::open() {
    m_window.attach(*this);
    const bool default_focus = m_window.OnInitDialog();
    if (parentWidget() == nullptr && screen() != nullptr) {
        // The available area leaves out panels and taskbars. Subtracting the dialog's own centre
        // turns the middle point into a top left corner.
        move(screen()->availableGeometry().center() - rect().center());
    } else if (parentWidget() != nullptr && m_template.has(dialog_style::kCenterOnOwner)) {
        const QWidget* owner = parentWidget()->window();
        // The client area, not the frame, whose size is not known yet.
        setGeometry(QRect(owner->mapToGlobal(owner->rect().center()) - rect().center(), size()));
    }
    show();
    if (!default_focus) {
        return;
    }
    for (const ControlTemplate& c : m_template.controls) {
        QWidget* widget = control(c.id);
        if (widget != nullptr && c.has(style::kTabStop) && widget->isEnabled() &&
            !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

int QtDialog::run() {
    open();
    const int result = exec();
    finish();
    return result;
}

// Can be called again without effect. Destroy must go out before m_finished is set, since send
// would drop it afterwards. The timers are stopped last, which also catches one the logic starts
// while handling Destroy.
void QtDialog::finish() {
    if (m_finished) {
        return;
    }
    send(Message{MessageKind::Destroy});
    m_finished = true;
    for (const auto& [asked, qt_id] : m_timers) {
        QObject::killTimer(qt_id);
    }
    m_timers.clear();
}

// ---- Controls ----

void QtDialog::setText(int id, std::string_view text) {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        {
            // The blocker ends with the inner braces, so the field's signals are on again when the
            // logic runs. The logic hears of the write through the one command below, even when
            // the text is the same as before, and it hears it before setText returns: a handler
            // that writes to this same field calls itself.
            const QSignalBlocker quiet(edit);
            edit->setText(qtext(text));
        }
        command(id, notification::kChange);  // nested in the write, as Windows does
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtext(text));
    } else if (auto* label = dynamic_cast<StaticControl*>(widget)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(qtext(text));
    }
}

std::string QtDialog::text(int id) const {
    QWidget* widget = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (auto* label = dynamic_cast<StaticControl*>(widget)) {
        return label->text();
    }
    // Answers the item's whole text from ListItems, not the shorter text the closed field may
    // show. With nothing selected the index is -1, which is not valid, and the text is empty.
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        const Control& c = at(id);
        const int selected = list->currentIndex();
        return c.items.valid(selected) ? c.items.at(selected).text : std::string();
    }
    return {};
}

// Windows leaves the focus on a control that disables itself (Connect and
// Load while they work); Qt hands it to the next control that takes it,
// which can be Close, so that the next Space would end the program. The
// dialog holds the focus meanwhile and gives it back on enabling.
void QtDialog::setEnabled(int id, bool enabled) {
    QWidget* widget = control(id);
    if (widget == nullptr) {
        return;
    }
    // The focus has to move before the widget is disabled, as Qt passes it on at that moment. One
    // id is remembered, and 0 stands for none.
    if (!enabled && focusWidget() == widget) {
        setFocus(Qt::OtherFocusReason);
        m_parked_focus = id;
    }
    widget->setEnabled(enabled);
    if (enabled && id == m_parked_focus) {
        m_parked_focus = 0;
        // The focus goes back just when the dialog still holds it. If the user has tabbed to
        // another control in the meantime, it stays there.
        if (focusWidget() == this) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Looks at the control and the parents between it and the dialog, but not at whether the dialog
// itself is enabled.
bool QtDialog::isEnabled(int id) const {
    QWidget* widget = control(id);
    return widget != nullptr && widget->isEnabledTo(const_cast<QtDialog*>(this));
}

void QtDialog::setVisible(int id, bool visible) {
    if (QWidget* widget = control(id)) {
        widget->setVisible(visible);
    }
}

// isHidden asks whether the control itself was hidden. Qt's isVisible would be false for all
// controls until the dialog is shown, and so give OnInitDialog a wrong answer.
bool QtDialog::isVisible(int id) const {
    QWidget* widget = control(id);
    return widget != nullptr && !widget->isHidden();
}

void QtDialog::setToolTip(int id, std::string_view text) {
    if (QWidget* widget = control(id)) {
        // A screen reader reads the tooltip's text as the description: the
        // whole text where the control shows a short form.
        widget->setToolTip(qtext(text));
        widget->setAccessibleDescription(qtext(text));
    }
}

// While the dialog holds the focus for a disabled control, that control is named as the focused
// one, as it would be on Windows. The answer is 0 when the focus is on none of the controls.
int QtDialog::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (m_parked_focus != 0 && focus == this) {
        return m_parked_focus;
    }
    for (const auto& [id, c] : m_controls) {
        if (c.widget == focus) {
            return id;
        }
    }
    return 0;
}

void QtDialog::setChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(control(id))) {
        const QSignalBlocker quiet(button);
        button->setChecked(checked);
    }
}

bool QtDialog::isChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(control(id));
    return button != nullptr && button->isChecked();
}

// ---- Drop-down lists: the items and their data live in ListItems, which
// decides where a sorted list inserts; the combo box shows the same order.

void QtDialog::listReset(int id) {
    // The combo box and the items are emptied together, because an index in one must mean the same
    // entry in the other.
    if (auto* list = qobject_cast<QComboBox*>(control(id))) {
        const QSignalBlocker quiet(list);
        list->clear();
        at(id).items.clear();
    }
}

int QtDialog::listAdd(int id, std::string_view text) {
    auto* list = qobject_cast<QComboBox*>(control(id));
    if (list == nullptr) {
        return -1;
    }
    // Signals are blocked because both the insertion and the restored selection below change the
    // current index, which is not the user's choice.
    const QSignalBlocker quiet(list);
    const int selected = list->currentIndex();
    const int index = at(id).items.add(text);
    list->insertItem(index, qtext(text));
    // Qt selects the first item put into an empty list; Windows does not.
    list->setCurrentIndex(selected < 0 ? -1 : selected + (index <= selected ? 1 : 0));
    return index;
}

int QtDialog::listCount(int id) const {
    return at(id).items.count();
}

void QtDialog::listSetItemData(int id, int index, std::intptr_t item_data) {
    at(id).items.setData(index, item_data);
}

std::intptr_t QtDialog::listItemData(int id, int index) const {
    return at(id).items.dataAt(index);
}

void QtDialog::listSetFieldText(int id, int index, std::string_view text) {
    // The combo box knows nothing of the field text, so it is asked to repaint and fetch it anew.
    at(id).items.setField(index, text);
    if (QWidget* list = control(id)) {
        list->update();
    }
}

int QtDialog::listFindExact(int id, int start, std::string_view text) const {
    return at(id).items.findExact(start, text);
}

void QtDialog::listSelect(int id, int index) {
    if (auto* list = qobject_cast<QComboBox*>(control(id))) {
        const QSignalBlocker quiet(list);
        // An index outside the list clears the selection. The logic gets no message about a
        // selection it makes itself.
        list->setCurrentIndex(at(id).items.valid(index) ? index : -1);
    }
}

int QtDialog::listSelection(int id) const {
    auto* list = qobject_cast<QComboBox*>(control(id));
    return list == nullptr ? -1 : list->currentIndex();
}

void QtDialog::setProgressRange(int id, int low, int high) {
    if (auto* bar = qobject_cast<QProgressBar*>(control(id))) {
        bar->setRange(low, high);
    }
}

void QtDialog::setProgressPos(int id, int position) {
    if (auto* bar = qobject_cast<QProgressBar*>(control(id))) {
        // QProgressBar ignores a value outside its range, so 120 in a range of 0 to 100 would
        // leave the bar where it was; clamped, it shows 100.
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    }
}

// ---- Timers: Qt chooses the ids; the logic keeps the one answered.

TimerId QtDialog::setTimer(TimerId id, unsigned period_ms) {
    // m_timers maps the id asked for to the id Qt gave. If the logic asks for 1 and Qt gives 7, it
    // is answered 7, its ticks carry 7 and killTimer expects 7. Asking for 1 again stops 7 first,
    // so two timers never run for one asked id. The answer 0 means that no timer was started.
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        QObject::killTimer(it->second);
        m_timers.erase(it);
    }
    const int qt_id = startTimer(static_cast<int>(period_ms), Qt::PreciseTimer);
    if (qt_id == 0) {
        return 0;
    }
    m_timers[id] = qt_id;
    return static_cast<TimerId>(qt_id);
}

void QtDialog::killTimer(TimerId id) {
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (static_cast<TimerId>(it->second) == id) {
            QObject::killTimer(it->second);
            m_timers.erase(it);
            return;
        }
    }
}

void QtDialog::timerEvent(QTimerEvent* event) {
    for (const auto& [asked, qt_id] : m_timers) {
        // Returns right after send: the logic may start or stop timers in its handler, which
        // changes m_timers under this loop. Timers not in the map are left to QDialog.
        if (qt_id == event->timerId()) {
            Message tick;
            tick.kind = MessageKind::Timer;
            tick.timer = static_cast<TimerId>(qt_id);
            send(tick);
            return;
        }
    }
    QDialog::timerEvent(event);
}

// ---- The window ----

QString QtDialog::applicationName() const {
    return QApplication::applicationName();
}

void QtDialog::messageBox(std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, applicationName(), qtext(text), QMessageBox::Ok, this);
    // exec runs an event loop of its own, so timer ticks and repaints still reach the logic while
    // the box is open. A caller must expect its state to change before this returns; the same goes
    // for askYesNo.
    box.exec();
}

bool QtDialog::askYesNo(std::string_view text) {
    QMessageBox box(QMessageBox::Question, applicationName(), qtext(text),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Enter without a choice, Escape and closing the box all come out as No, so Yes takes a
    // deliberate act.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialog::endDialog(int result) {
    // Hides the dialog and ends exec with the result. Destroy follows later, from finish, so a
    // handler may still use its controls after calling this.
    done(result);
}

void QtDialog::setIcon(IconSize, int icon_id) {
    // The size is not needed, as the one icon carries all its sizes. Other icon ids are ignored.
    if (icon_id == IDR_MAINFRAME) {
        setWindowIcon(programIcon());
    }
}

bool QtDialog::hasSystemMenu() const {
    return m_template.has(dialog_style::kSystemMenu);
}

void QtDialog::appendSystemMenuItem(unsigned command, std::string_view text) {
    m_menu.push_back({command, qtext(text)});
}

// Command 0 marks a separator, of which there may be several, so it is never found and enabling or
// checking it does nothing.
QtDialog::MenuEntry* QtDialog::menuEntry(unsigned command) {
    for (MenuEntry& entry : m_menu) {
        if (entry.command == command && command != 0) {
            return &entry;
        }
    }
    return nullptr;
}

void QtDialog::enableSystemMenuItem(unsigned command, bool enabled) {
    if (MenuEntry* entry = menuEntry(command)) {
        entry->enabled = enabled;
    }
}

void QtDialog::checkSystemMenuItem(unsigned command, bool checked) {
    if (MenuEntry* entry = menuEntry(command)) {
        // An entry becomes checkable the first time its mark is set either way; until then the
        // menu shows it as plain.
        entry->checkable = true;
        entry->checked = checked;
    }
}

QMenu* QtDialog::systemMenu() {
    // Built anew from m_menu at each opening, which is how changes to the entries take effect, and
    // deleted by Qt when it closes. The action below copies the command number, so it doesn't
    // depend on the entry staying in place in m_menu.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry& entry : m_menu) {
        if (entry.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        // The check mark follows the logic's word alone: a click does not
        // toggle it here, the logic's answer does, when the menu opens next.
        connect(action, &QAction::triggered, this, [this, value = entry.command] {
            Message m;
            m.kind = MessageKind::SysCommand;
            m.command = value;
            send(m);
        });
    }
    return menu;
}

void QtDialog::contextMenuEvent(QContextMenuEvent* event) {
    if (m_menu.empty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    systemMenu()->popup(event->globalPos());
}

void QtDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter clicks the focused push button, else it is the OK command.
            if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                button != nullptr && isAncestorOf(button)) {
                button->click();
            } else {
                command(kIdOk, notification::kClicked);
            }
            return;
        }
        case Qt::Key_Escape:
            // Handled here, so the key doesn't reach QDialog; the logic decides what cancelling
            // means, as it does in reject.
            command(kIdCancel, notification::kClicked);
            return;
        case Qt::Key_Menu:
        case Qt::Key_F10:
            // The keyboard's way to the system menu's entries (the About
            // box): the Menu key and Shift+F10 open them where the focus is.
            if (!m_menu.empty() &&
                (event->key() == Qt::Key_Menu || event->modifiers() == Qt::ShiftModifier)) {
                QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
                systemMenu()->popup(at->mapToGlobal(at->rect().center()));
                return;
            }
            QDialog::keyPressEvent(event);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// Tab goes on from a control that holds the focus while disabled, as from
// any other.
bool QtDialog::focusNextPrevChild(bool next) {
    // Set just while the dialog holds the focus for a disabled control; otherwise Qt's own Tab
    // order applies.
    QWidget* from =
        m_parked_focus != 0 && focusWidget() == this ? control(m_parked_focus) : nullptr;
    if (from == nullptr) {
        return QDialog::focusNextPrevChild(next);
    }
    for (QWidget* w = from;;) {
        // The focus chain is a ring that also passes through the dialog and through widgets that
        // take no Tab, hence the tests below. Coming back to the start means that nothing can take
        // the focus.
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from) {
            return false;
        }
        if (isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

// Qt's buttons move the focus to the nearest button in the arrow's
// direction, anywhere in the dialog; a Windows dialog goes round the radio
// group in template order and selects the button it lands on.
bool QtDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (const auto& [id, c] : m_controls) {
            if (c.widget == watched && c.from->kind == ControlKind::AutoRadio) {
                // A true result consumes the key before the button sees it, which keeps Qt's own
                // arrow handling from running as well. Other keys give false and go on to the
                // button.
                return arrowInRadioGroup(id, static_cast<QKeyEvent*>(event)->key());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool QtDialog::arrowInRadioGroup(int id, int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right) {
        return false;
    }
    const bool previous = key == Qt::Key_Up || key == Qt::Key_Left;
    // The condition admits just enabled, visible radio buttons, so the focus doesn't land on one
    // that can't be chosen.
    const int next = nextGroupItem(m_template, id, previous, [this](const ControlTemplate& c) {
        QWidget* w = control(c.id);
        return c.kind == ControlKind::AutoRadio && w != nullptr && w->isEnabled() && w->isVisible();
    });
    auto* radio = qobject_cast<QRadioButton*>(control(next));
    if (radio != nullptr && next != id) {
        radio->setFocus(Qt::TabFocusReason);
        if (!radio->isChecked()) {
            // click and not setChecked, so that the button sends its clicked signal as it does
            // under the mouse. A button already checked just gets the focus.
            radio->click();
        }
    }
    // The arrow key counts as used even when there was no other button to go to; otherwise Qt
    // would move the focus out of the group.
    return true;
}

void QtDialog::closeEvent(QCloseEvent* event) {
    // Only endDialog ends the window: the logic decides on the request.
    event->ignore();
    send(Message{MessageKind::Close});
}

void QtDialog::reject() {
    // QDialog's own reject would close the window at once; this turns it into the Cancel command
    // and leaves the decision to the logic.
    command(kIdCancel, notification::kClicked);
}

void QtDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Lent to drawIcon for the length of the Paint message and taken back before the painter goes
    // out of scope. Outside it m_painter is null and drawIcon does nothing.
    m_painter = &painter;
    const bool painted = send(Message{MessageKind::Paint}).handled;
    m_painter = nullptr;
    if (!painted) {
        QDialog::paintEvent(event);
    }
}

void QtDialog::drawIcon(int icon_id, int x, int y) {
    if (m_painter != nullptr && icon_id == IDR_MAINFRAME) {
        // Covers the whole client area with the window colour first, so the icon stands on a plain
        // background.
        m_painter->fillRect(rect(), palette().window());
        m_painter->drawPixmap(x, y, programIcon().pixmap(iconSize().width, iconSize().height));
    }
}

ControlWindow* QtDialog::controlWindow(int id) {
    // Null for an unknown id and for a control of another kind, so the caller has to test the
    // result.
    return dynamic_cast<StaticControl*>(control(id));
}

std::optional<FontDescription> QtDialog::dialogFont() const {
    return QtGraphics::describe(font());
}

}  // namespace lumo
