/*
 * Writes colours and font descriptions as CSS text and keeps the page's fonts and brushes as plain
 * values in two maps. Both kinds of handle come from one counter that starts at 1 and only goes
 * up, so a deleted handle's lookup finds nothing instead of a newer object.
 */
#include "hosts/web/web_graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lumo {

std::string cssColour(Colour colour) {
    char text[8];
    // Seven characters and the terminator fill the eight bytes exactly, as each part is two
    // digits.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", redOf(colour), greenOf(colour),
                  blueOf(colour));
    return text;
}

std::string cssFont(const FontDescription& font) {
    // A height of -11 gives 11 pixels and 16 gives 16 * 5 / 6 = 13; heights 0 and 1 divide to 0
    // and are raised to 1.
    return cssFont(font, font.height < 0 ? -font.height : std::max(1, font.height * 5 / 6));
}

std::string cssFont(const FontDescription& font, int pixels) {
    std::string css = font.italic ? "italic " : "";
    css += std::to_string(font.weight) + " " + std::to_string(pixels) + "px ";
    css += "\"" + font.face + "\", Tahoma, \"Segoe UI\", \"DejaVu Sans\", Arial, sans-serif";
    return css;
}

std::optional<FontDescription> WebGraphics::stockFont(StockFont) {
    return FontDescription{"MS Shell Dlg", -11};
}

FontHandle WebGraphics::createFont(const FontDescription& font) {
    const auto handle = static_cast<FontHandle>(m_next++);
    m_fonts[handle] = font;
    return handle;
}

BrushHandle WebGraphics::createSolidBrush(Colour colour) {
    const auto handle = static_cast<BrushHandle>(m_next++);
    m_brushes[handle] = colour;
    return handle;
}

std::optional<FontDescription> WebGraphics::font(FontHandle font) const {
    const auto it = m_fonts.find(font);
    return it == m_fonts.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Colour> WebGraphics::brushColour(BrushHandle brush) const {
    const auto it = m_brushes.find(brush);
    return it == m_brushes.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace lumo
