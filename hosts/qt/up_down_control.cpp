/*
 * Turns clicks on two arrows and the buddy's Up and Down keys into calls of one callback with -1
 * or +1, and keeps no number of its own. Clicks go through step(), which sees to the focus first.
 * Keys come in through the event filter and call the callback directly.
 */
#include "hosts/qt/up_down_control.h"

#include <QKeyEvent>

namespace lumo {

namespace {

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

UpDownControl::UpDownControl(QWidget* parent, QWidget* buddy, bool arrow_keys, Stepped stepped)
    : QWidget(parent),
      m_buddy(buddy),
      m_stepped(std::move(stepped)),
      m_up(arrowButton(this, Qt::UpArrow)),
      m_down(arrowButton(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(+1); });
    if (arrow_keys && m_buddy != nullptr) {
        m_buddy->installEventFilter(this);
    }
}

void UpDownControl::step(int delta) {
    // The focus moves before the callback runs, so whatever the callback changes finds the buddy
    // focused.
    if (m_buddy != nullptr && !m_buddy->hasFocus()) {
        m_buddy->setFocus(Qt::MouseFocusReason);
    }
    m_stepped(delta);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_stepped(key == Qt::Key_Up ? -1 : +1);
            // The key stops here, so the buddy does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

}  // namespace lumo
