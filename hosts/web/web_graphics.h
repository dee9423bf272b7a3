// The drawing objects of the page: fonts and brushes are descriptions kept
// under handles, drawn as CSS; the link cursor is the page's pointer.
#pragma once

#include <map>
#include <string>

#include "platform/graphics.h"

namespace lumo {

// "#rrggbb" of a colour.
std::string cssColour(Colour colour);
// The CSS font of a description, at a size in pixels; its underline is a
// text decoration apart.
std::string cssFont(const FontDescription& font, int pixels);
// The same at the description's own height: a negative height is the
// character height, a positive one the cell's, taken as 1.2 em.
std::string cssFont(const FontDescription& font);

class WebGraphics final : public Graphics {
public:
    std::optional<FontDescription> stockFont(StockFont font) override;
    FontHandle createFont(const FontDescription& font) override;
    void deleteFont(FontHandle font) override { m_fonts.erase(font); }
    BrushHandle createSolidBrush(Colour colour) override;
    void deleteBrush(BrushHandle brush) override { m_brushes.erase(brush); }
    CursorHandle loadLinkCursor() override { return kPointer; }
    void destroyCursor(CursorHandle) override {}
    Colour systemColour(SystemColour) override { return rgb(240, 240, 240); }
    void warningBeep() override {}

    // None for a handle this Graphics did not make.
    std::optional<FontDescription> font(FontHandle font) const;
    std::optional<Colour> brushColour(BrushHandle brush) const;

    static constexpr CursorHandle kPointer = CursorHandle{1};

private:
    std::uintptr_t m_next = 1;
    std::map<FontHandle, FontDescription> m_fonts;
    std::map<BrushHandle, Colour> m_brushes;
};

}  // namespace lumo
