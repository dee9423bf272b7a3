// Fonts, brushes and cursors for the Qt host: each handle names a Qt value
// kept here until it is given back.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>

#include <map>

#include "platform/graphics.h"

namespace lumo {

class QtGraphics final : public Graphics {
public:
    std::optional<FontDescription> stockFont(StockFont font) override;
    FontHandle createFont(const FontDescription& font) override;
    void deleteFont(FontHandle font) override { m_fonts.erase(font); }
    BrushHandle createSolidBrush(Colour colour) override;
    void deleteBrush(BrushHandle brush) override { m_brushes.erase(brush); }
    // The hand a web link shows.
    CursorHandle loadLinkCursor() override;
    void destroyCursor(CursorHandle cursor) override { m_cursors.erase(cursor); }
    Colour systemColour(SystemColour colour) override;
    void warningBeep() override;

    // What a handle stands for; a default value for an unknown handle.
    QFont font(FontHandle font) const;
    QColor brushColour(BrushHandle brush) const;
    QCursor cursor(CursorHandle cursor) const;

    static QFont toQFont(const FontDescription& font);
    static FontDescription describe(const QFont& font);
    static QColor toQColor(Colour colour);
    static Colour fromQColor(const QColor& colour);

private:
    std::uintptr_t m_next = 0;
    std::map<FontHandle, QFont> m_fonts;
    std::map<BrushHandle, QColor> m_brushes;
    std::map<CursorHandle, QCursor> m_cursors;
};

}  // namespace lumo
