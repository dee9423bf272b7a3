/*
 * Keeps Qt fonts, brush colours and cursors behind numbered handles and converts font descriptions
 * and colours to Qt's types and back. The create and load calls share one counter, raised before
 * use, so handles start at 1 and differ across kinds too. The lookups return copies, and an
 * unknown handle gives a default instead of failing.
 */
#include "hosts/qt/qt_graphics.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include <cstdlib>

namespace lumo {

QFont QtGraphics::toQFont(const FontDescription& font) {
    QFont q(QString::fromStdString(font.face));
    // A weight outside 100 to 900 moves to the nearer end: 1000 becomes 900.
    q.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    // A negative height is the character height, Qt's pixel size; a positive
    // one is the whole cell, ascent and descent: the largest size that fits.
    int size = std::max(1, std::abs(font.height));
    // For height 16 the search starts at pixel size 16 and steps down until the font's measured
    // height is at most 16 or the size is 1. For -16 the size stays 16 with no search; 0 becomes
    // 1.
    q.setPixelSize(size);
    while (font.height > 0 && size > 1 && QFontMetrics(q).height() > font.height) {
        q.setPixelSize(--size);
    }
    return q;
}

FontDescription QtGraphics::describe(const QFont& font) {
    // A font set in points has no pixel size of its own, so QFontInfo supplies the resolved one.
    // The minus sign marks it as a character height, which toQFont() takes back without its
    // search.
    const QFontInfo info(font);
    return {font.family().toStdString(), -info.pixelSize(), static_cast<int>(font.weight()),
            font.italic(), font.underline()};
}

QColor QtGraphics::toQColor(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

Colour QtGraphics::fromQColor(const QColor& c) {
    return rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

std::optional<FontDescription> QtGraphics::stockFont(StockFont) {
    return describe(QApplication::font());
}

FontHandle QtGraphics::createFont(const FontDescription& font) {
    const auto handle = static_cast<FontHandle>(++m_next);
    m_fonts[handle] = toQFont(font);
    return handle;
}

BrushHandle QtGraphics::createSolidBrush(Colour colour) {
    const auto handle = static_cast<BrushHandle>(++m_next);
    m_brushes[handle] = toQColor(colour);
    return handle;
}

CursorHandle QtGraphics::loadLinkCursor() {
    const auto handle = static_cast<CursorHandle>(++m_next);
    m_cursors[handle] = QCursor(Qt::PointingHandCursor);
    return handle;
}

// The colour asked for is not looked at: each request gets the palette's button colour.
Colour QtGraphics::systemColour(SystemColour) {
    return fromQColor(QApplication::palette().color(QPalette::Button));
}

void QtGraphics::warningBeep() {
    QApplication::beep();
}

QFont QtGraphics::font(FontHandle font) const {
    auto it = m_fonts.find(font);
    return it == m_fonts.end() ? QApplication::font() : it->second;
}

QColor QtGraphics::brushColour(BrushHandle brush) const {
    auto it = m_brushes.find(brush);
    // The invalid colour is a signal: StaticControl::paintEvent() tests for it and skips its
    // background fill.
    return it == m_brushes.end() ? QColor() : it->second;
}

QCursor QtGraphics::cursor(CursorHandle cursor) const {
    auto it = m_cursors.find(cursor);
    return it == m_cursors.end() ? QCursor() : it->second;
}

}  // namespace lumo
