// Builds a Qt dialog's controls from its template: each control's widget at
// its place in pixels, its tab order, names for tests and accessibility
// tools, and the signals that become the logic's messages.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "app/control_ids.h"
#include "app/control_names.h"
#include "app/resources.h"
#include "hosts/qt/drop_down_list.h"
#include "hosts/qt/qt_dialog.h"
#include "hosts/qt/static_control.h"
#include "hosts/qt/up_down_control.h"

namespace lumo {

namespace {

// A string_view need not end in a zero byte, so its length goes to Qt along with the pointer.
QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An id other than IDB_LOGO gives a null pixmap, which the Picture case of makeControl() takes as
// the sign to keep the template's size.
QPixmap bitmapResource(int id) {
    return id == IDB_LOGO ? QPixmap(QStringLiteral(":/lumo/lumo-logo.bmp")) : QPixmap();
}

}  // namespace

// As Windows places a template's control: its corner and its size each
// converted on their own.
QRect QtDialog::toPixels(const DialogRect& r) const {
    return QRect(dialogUnitsToPixelsX(r.x, m_base), dialogUnitsToPixelsY(r.y, m_base),
                 dialogUnitsToPixelsX(r.width, m_base), dialogUnitsToPixelsY(r.height, m_base));
}

// Walks the template once, in its order, and that order carries meaning: it decides the up-down
// control's buddy, the tab chain and the group numbers. The stored Control entries point into
// m_template, so the template has to outlive the dialog.
void QtDialog::build() {
    QWidget* previous = nullptr;
    QWidget* last_tab_stop = nullptr;
    int group = 0;
    for (const ControlTemplate& c : m_template.controls) {
        // A control with kGroup starts a new group and those after it share its number, whatever
        // their kind. With the flag on the first and fourth of five controls, the numbers are 1,
        // 1, 1, 2, 2; controls before the first flag get 0.
        group += c.has(style::kGroup) ? 1 : 0;
        QWidget* widget = makeControl(c, previous);
        describe(widget, c);
        // Controls without an id get a widget but no entry in m_controls, so they cannot be
        // reached by id afterwards. Where an id occurs twice, the later control takes over the
        // entry.
        if (c.id != kNoControlId) {
            Control& control = m_controls[c.id];
            control.from = &c;
            control.widget = widget;
            control.group = group;
            control.items = ListItems(c.has(style::kSorted));
        }
        if (c.has(style::kTabStop)) {
            // Qt chains tab stops in pairs: stops A, B, C give the calls (A, B) and (B, C). They
            // have to be made in this order for the chain to hold together.
            if (last_tab_stop != nullptr) {
                setTabOrder(last_tab_stop, widget);
            }
            last_tab_stop = widget;
        }
        widget->setEnabled(!c.has(style::kDisabled));
        // A child hidden explicitly stays hidden when its parent is shown, so kHidden holds until
        // the logic makes the control visible.
        widget->setVisible(!c.has(style::kHidden));
        previous = widget;
    }
}

// Creates the widget for one template entry as a child of the dialog. Kinds that leave the switch
// with break get the template's rectangle at the end; those that return have already set their own
// place, which that last step would overwrite. The signal handlers capture the id by value.
QWidget* QtDialog::makeControl(const ControlTemplate& c, QWidget* previous) {
    const QRect at = toPixels(c.rect);
    const int id = c.id;
    QWidget* widget = nullptr;
    switch (c.kind) {
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(qtext(c.caption), this);
            // The controls inside the frame are its siblings, not its children. The box therefore
            // lets the mouse through and goes to the bottom of the stacking order, or it could
            // cover them and take their clicks.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            box->setGeometry(at);
            box->lower();
            return box;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(qtext(c.caption), this);
            // Push buttons in a QDialog are auto-default unless told otherwise, and one with the
            // focus would then take over the default button's role.
            button->setAutoDefault(false);
            button->setDefault(c.kind == ControlKind::DefaultPushButton);  // its look only
            button->setFlat(c.has(style::kFlat));
            connect(button, &QPushButton::clicked, this,
                    [this, id] { command(id, notification::kClicked); });
            widget = button;
            break;
        }
        case ControlKind::StaticText: {
            // No signal is connected here: the control has the dialog and its own id and sends its
            // messages itself.
            auto* label = new StaticControl(*this, m_graphics, id, staticStyleOf(c));
            label->setText(c.caption);
            label->setFocusPolicy(Qt::NoFocus);
            widget = label;
            break;
        }
        case ControlKind::Picture: {
            // A bitmap control takes the size of its bitmap.
            auto* picture = new QLabel(this);
            const QPixmap bitmap = bitmapResource(c.resource);
            picture->setPixmap(bitmap);
            picture->setGeometry(at.left(), at.top(), bitmap.isNull() ? at.width() : bitmap.width(),
                                 bitmap.isNull() ? at.height() : bitmap.height());
            return picture;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            if (c.has(style::kDigitsOnly)) {
                // The pattern also matches empty text, so the user can clear the edit.
                // setValidator() does not take ownership; the edit as parent deletes the
                // validator.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            edit->setFrame(c.has(style::kBorder));
            // textEdited reports the user's edits and not QLineEdit::setText, so this connection
            // does not cover text the program writes.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, id] { command(id, notification::kChange); });
            widget = edit;
            break;
        }
        case ControlKind::UpDown: {
            // The buddy is the control just before this one in the template. Without kAutoBuddy,
            // or when the up-down control comes first, there is none and the template's rectangle
            // is used.
            QWidget* buddy = c.has(style::kAutoBuddy) ? previous : nullptr;
            auto* spin =
                new UpDownControl(this, buddy, c.has(style::kArrowKeys),
                                  [this, id](int delta) { send(Message::deltaPos(id, delta)); });
            QRect place = at;
            if (buddy != nullptr && c.has(style::kAtBuddyRight)) {
                // As Windows places it: inside the buddy's right edge, the
                // buddy narrowed by the control's width.
                QRect b = buddy->geometry();
                // QRect::right() is the last pixel inside, hence the + 1. A buddy at left 10 with
                // width 40 ends before 50; a control 12 wide goes to 38 and the buddy shrinks to
                // 28. The place is worked out first, because narrowing b moves its right edge.
                place = QRect(b.right() + 1 - at.width(), b.top(), at.width(), b.height());
                b.setWidth(b.width() - at.width());
                buddy->setGeometry(b);
            }
            spin->setGeometry(place);
            return spin;
        }
        case ControlKind::AutoRadio: {
            auto* radio = new QRadioButton(qtext(c.caption), this);
            // Qt would treat all radio buttons of one parent as a single exclusive set, and here
            // every group has the dialog as its parent. Exclusivity is left to radioClicked() and
            // the group numbers from build().
            radio->setAutoExclusive(false);
            // Click focus alone keeps the button out of Qt's own Tab traversal.
            radio->setFocusPolicy(Qt::ClickFocus);
            radio->installEventFilter(this);  // the arrow keys
            // clicked does not fire on setChecked(), so checks made by the program do not come
            // back as user clicks.
            connect(radio, &QRadioButton::clicked, this, [this, id] { radioClicked(id); });
            widget = radio;
            break;
        }
        case ControlKind::DropDownList: {
            // The item is looked up by id when the list asks for it, since build() stores the
            // control's entry only after this method returns. The this-> is needed because the
            // local rectangle hides the method at().
            auto* list = new DropDownList(this, [this, id](int index) {
                const ListItems& items = this->at(id).items;
                return items.valid(index) ? qtext(items.at(index).fieldText()) : QString();
            });
            // The template's height holds the opened list; closed, the list
            // is as high as the toolkit draws it.
            list->setMaxVisibleItems(std::max(1, (c.rect.height - 14) / 8));
            // activated follows the user's choice, even of the row already selected, and is not
            // raised by setCurrentIndex().
            connect(list, &QComboBox::activated, this,
                    [this, id] { command(id, notification::kSelChange); });
            list->setGeometry(at.left(), at.top(), at.width(), list->sizeHint().height());
            return list;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            // A new QProgressBar holds no valid value until one is set, so the bar is given a
            // defined start at 0.
            bar->setValue(0);
            widget = bar;
            break;
        }
    }
    widget->setGeometry(at);
    return widget;
}

// Makes the widget findable by its id in decimal: id 1001 becomes the object name "1001". Controls
// without an id get neither name.
void QtDialog::describe(QWidget* widget, const ControlTemplate& c) {
    if (c.id == kNoControlId) {
        return;
    }
    widget->setObjectName(QString::number(c.id));
    // Where the name is empty the toolkit names the control by its own text,
    // and follows that text as the window changes it.
    widget->setAccessibleName(qtext(lumo::accessibleName(m_template, c.id)));
}

}  // namespace lumo
