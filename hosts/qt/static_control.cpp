/*
 * Shows a dialog's static text and turns its mouse, timer and paint events into messages for the
 * dialog's logic, each carrying the control's id. The logic works back on the control through the
 * font, text, cursor, tool tip and timer methods. On each paint the logic is asked for colours:
 * without them the label is drawn in its normal look, with them this class paints it. m_painter is
 * set only while the EraseBackground message is out, and fillRect() does nothing at other times.
 */
#include "hosts/qt/static_control.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimerEvent>

#include "hosts/qt/qt_dialog.h"
#include "hosts/qt/qt_graphics.h"

namespace lumo {

StaticControl::StaticControl(QtDialog& dialog, QtGraphics& graphics, int id, std::uint32_t style)
    : QLabel(&dialog), m_dialog(dialog), m_graphics(graphics), m_id(id), m_style(0) {
    // By default QLabel guesses whether text is rich text; plain format shows a caption such as
    // "<b>" as written.
    setTextFormat(Qt::PlainText);
    setStyle(style);
}

void StaticControl::setStyle(std::uint32_t style) {
    m_style = style;
    Qt::Alignment horizontal = Qt::AlignLeft;
    // Centring wins when both the centre and the right bit are set.
    if ((style & static_style::kCenter) != 0) {
        horizontal = Qt::AlignHCenter;
    } else if ((style & static_style::kRight) != 0) {
        horizontal = Qt::AlignRight;
    }
    setAlignment(horizontal |
                 ((style & static_style::kCenterImage) != 0 ? Qt::AlignVCenter : Qt::AlignTop));
    // Without tracking, Qt reports mouse moves only while a button is held, so a control that
    // notifies needs it to notice the pointer passing over.
    setMouseTracking((style & static_style::kNotify) != 0);
    // Wrapping goes off with kEndEllipsis because eliding works on a single line.
    setWordWrap((style & static_style::kEndEllipsis) == 0);
}

void StaticControl::setText(std::string_view text) {
    QLabel::setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<FontDescription> StaticControl::font() const {
    return QtGraphics::describe(QLabel::font());
}

void StaticControl::setFont(FontHandle font, bool redraw) {
    // The label gets its own copy of the font, so deleting the handle later does not change it.
    QLabel::setFont(m_graphics.font(font));
    if (redraw) {
        update();
    }
}

Size StaticControl::measureText(std::string_view text, FontHandle font) const {
    const QFontMetrics metrics(m_graphics.font(font));
    // Measures the text as one unwrapped line, so the width may exceed the control's.
    const QSize size = metrics.size(
        Qt::TextSingleLine, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return {size.width(), size.height()};
}

// The rectangle is in the dialog's coordinates, as move() takes it, not the screen's. Right and
// bottom lie one past the last pixel: left 10 and width 40 give right 50, where QRect::right()
// would say 49.
Rect StaticControl::windowRect() const {
    const QRect g = geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void StaticControl::move(const Rect& r) {
    setGeometry(r.left, r.top, r.width(), r.height());
}

// Packs the pointer's present screen position with x in the low 16 bits and y in the high 16:
// (300, 200) gives 200 * 65536 + 300 = 13107500. The 16-bit casts keep a negative x, as on a
// screen to the left, from spilling into y: -5 becomes 65531.
std::uint32_t StaticControl::messagePos() const {
    const QPoint at = QCursor::pos();
    return static_cast<std::uint16_t>(at.x()) |
           static_cast<std::uint32_t>(static_cast<std::uint16_t>(at.y())) << 16;
}

Point StaticControl::screenToClient(Point screen) const {
    const QPoint local = mapFromGlobal(QPoint(screen.x, screen.y));
    return {local.x(), local.y()};
}

void StaticControl::setCursor(CursorHandle cursor) {
    QLabel::setCursor(m_graphics.cursor(cursor));
}

// A widget has one tool tip, so the tool's number and rectangle are ignored and a further call
// replaces the text. updateToolText() relies on that.
void StaticControl::addTool(unsigned, std::string_view text, const Rect&) {
    setToolTip(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void StaticControl::updateToolText(unsigned tool, std::string_view text) {
    addTool(tool, text, clientRect());
}

void StaticControl::setTimer(unsigned id, unsigned period_ms) {
    // Stopping the old timer first keeps a restarted id from leaving a Qt timer running with no
    // entry to stop it by. When Qt cannot start one it answers 0, and the id stays without an
    // entry.
    killTimer(id);
    const int qt_id = startTimer(static_cast<int>(period_ms));
    if (qt_id != 0) {
        m_timers[id] = qt_id;
    }
}

void StaticControl::killTimer(unsigned id) {
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        QObject::killTimer(it->second);
        m_timers.erase(it);
    }
}

void StaticControl::fillRect(const Rect& r, Colour colour) {
    if (m_painter != nullptr) {
        m_painter->fillRect(QRect(r.left, r.top, r.width(), r.height()),
                            QtGraphics::toQColor(colour));
    }
}

void StaticControl::send(MessageKind kind, int code) {
    Message message;
    message.kind = kind;
    message.control = m_id;
    message.code = code;
    m_dialog.send(message);
}

void StaticControl::mouseMoveEvent(QMouseEvent* event) {
    send(MessageKind::SetCursor);
    send(MessageKind::MouseMove);
    QLabel::mouseMoveEvent(event);
}

void StaticControl::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts on release of the left button inside the control; dragging off before letting
    // go cancels it.
    if ((m_style & static_style::kNotify) != 0 && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        send(MessageKind::Command, notification::kClicked);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// Finds the logic's id for Qt's timer id; a timer not in the map goes on to QLabel.
void StaticControl::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qt_id] : m_timers) {
        if (qt_id == event->timerId()) {
            Message tick;
            tick.kind = MessageKind::Timer;
            tick.control = m_id;
            tick.timer = id;
            m_dialog.send(tick);
            // The logic may set or kill timers while it handles the tick, which changes m_timers,
            // so the loop must end here and not step on.
            return;
        }
    }
    QLabel::timerEvent(event);
}

void StaticControl::paintEvent(QPaintEvent* event) {
    const std::optional<ControlColours> colours = m_dialog.window().controlColours(m_id);
    if (!colours && (m_style & static_style::kEndEllipsis) != 0) {
        // QLabel clips a line that is too wide; Windows ends it in "...".
        QPainter painter(this);
        const QString shown =
            fontMetrics().elidedText(QLabel::text(), Qt::ElideRight, contentsRect().width());
        // Drawing through the style keeps the style's look for disabled text.
        QWidget::style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()),
                                       palette(), isEnabled(), shown, foregroundRole());
        return;
    }
    if (!colours) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    m_painter = &painter;
    send(MessageKind::EraseBackground);
    // The painter is local to this call, so the pointer must not outlast it.
    m_painter = nullptr;
    const QColor background = m_graphics.brushColour(colours->background);
    // A valid brush colour is filled over the whole control after the message; with an unknown
    // brush, whatever the logic painted stays as the background.
    if (background.isValid()) {
        painter.fillRect(rect(), background);
    }
    painter.setPen(QtGraphics::toQColor(colours->text));
    painter.setFont(QLabel::font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()), QLabel::text());
}

}  // namespace lumo
