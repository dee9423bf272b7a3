/*
 * Carries out the logic's operations on one static text through page calls that name the dialog
 * number and the control id. Style bits, font and rectangle are kept and answered here, while the
 * text, the pointer and the element's origin are asked of the page each time. Redrawing runs the
 * other way: invalidate lets the logic erase and name its colours, then turns them into CSS.
 */
#include "hosts/web/web_control_window.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "hosts/web/page_calls.h"
#include "hosts/web/web_dialog.h"
#include "hosts/web/web_graphics.h"

namespace lumo {

WebControlWindow::WebControlWindow(WebDialog& dialog, const ControlTemplate& control)
    : m_dialog(dialog),
      m_id(control.id),
      m_style(control.kind == ControlKind::StaticText ? staticStyleOf(control) : 0),
      m_rect(dialog.layout().pixelRect(control.id)) {}

void WebControlWindow::style(const std::string& css_json) {
    page::styleControl(m_dialog.number(), m_id, css_json);
}

std::string WebControlWindow::text() const {
    return page::text(m_dialog.number(), m_id);
}

void WebControlWindow::setText(std::string_view text) {
    page::setText(m_dialog.number(), m_id, text);
}

// The font's size as the description asks, made smaller where the browser's
// face would not fit the control's text in it: every text fits its control.
std::string WebControlWindow::fittedFont(const FontDescription& font) const {
    // A negative height is the character height and is taken as it is, -13 giving 13. Of a
    // positive one, five sixths are taken, 12 giving 10, and never less than 1.
    int pixels = font.height < 0 ? -font.height : std::max(1, font.height * 5 / 6);
    const std::string shown = text();
    for (; pixels > kSmallestPixels; --pixels) {
        const page::Pair size = page::pairOf(page::measure(cssFont(font, pixels), shown));
        // Text wider than the control may take two lines. In a control of 100 by 30, text measured
        // at 150 by 14 passes: 2 * 14 is within 30, and 150 within 2 * 100. The smallest size is
        // used unmeasured when nothing larger fits.
        const int lines = size.first <= m_rect.width() ? 1 : 2;
        if (size.second * lines <= m_rect.height() && size.first <= m_rect.width() * lines) {
            break;
        }
    }
    return cssFont(font, pixels);
}

void WebControlWindow::setFont(FontHandle font, bool redraw) {
    m_font = m_dialog.graphics().font(font);
    if (!m_font) {
        return;
    }
    style(nlohmann::json{{"font", fittedFont(*m_font)},
                         {"textDecoration", m_font->underline ? "underline" : "none"}}
              .dump());
    if (redraw) {
        invalidate(false);
    }
}

Size WebControlWindow::measureText(std::string_view text, FontHandle font) const {
    const std::optional<FontDescription> described = m_dialog.graphics().font(font);
    const std::string css = described ? cssFont(*described) : cssFontOf(m_dialog.dialogTemplate());
    const page::Pair size = page::pairOf(page::measure(css, text));
    return {size.first, size.second};
}

void WebControlWindow::move(const Rect& in_parent) {
    m_rect = in_parent;
    style(nlohmann::json{{"left", std::to_string(m_rect.left) + "px"},
                         {"top", std::to_string(m_rect.top) + "px"},
                         {"width", std::to_string(m_rect.width()) + "px"},
                         {"height", std::to_string(m_rect.height()) + "px"}}
              .dump());
}

std::uint32_t WebControlWindow::messagePos() const {
    const page::Pair at = page::pairOf(page::pointer());
    // Packed as Windows packs it, x in the low 16 bits and y in the high ones: (300, 20) becomes
    // 0x0014012C. The masks keep a negative x from spilling into y's half.
    return (static_cast<std::uint32_t>(at.first) & 0xFFFF) |
           (static_cast<std::uint32_t>(at.second) & 0xFFFF) << 16;
}

// The page's "screen" is its viewport: the element's own origin taken off.
Point WebControlWindow::screenToClient(Point screen) const {
    const page::Pair origin = page::pairOf(page::controlOrigin(m_dialog.number(), m_id));
    return {screen.x - origin.first, screen.y - origin.second};
}

void WebControlWindow::setCursor(CursorHandle cursor) {
    style(nlohmann::json{{"cursor", cursor == WebGraphics::kPointer ? "pointer" : ""}}.dump());
}

void WebControlWindow::addTool(unsigned, std::string_view text, const Rect&) {
    page::setToolTip(m_dialog.number(), m_id, text);
}

void WebControlWindow::updateToolText(unsigned, std::string_view text) {
    page::setToolTip(m_dialog.number(), m_id, text);
}

void WebControlWindow::setTimer(unsigned id, unsigned period_ms) {
    m_dialog.setControlTimer(m_id, id, period_ms);
}

void WebControlWindow::killTimer(unsigned id) {
    m_dialog.killControlTimer(m_id, id);
}

// Redrawn: its background erased by the logic where asked, its colours the
// logic's.
void WebControlWindow::invalidate(bool erase) {
    if (erase) {
        Message m;
        m.kind = MessageKind::EraseBackground;
        m.control = m_id;
        // Dispatched at once, so a fillRect the logic makes in answer comes before the colours
        // applied below.
        m_dialog.send(m);
    }
    const std::optional<ControlColours> colours = m_dialog.window().controlColours(m_id);
    if (!colours) {
        return;
    }
    nlohmann::json css{{"color", cssColour(colours->text)}};
    // A brush the graphics know wins over the transparent flag; with neither, no background is
    // sent.
    if (const auto brush = m_dialog.graphics().brushColour(colours->background)) {
        css["background"] = cssColour(*brush);
    } else if (colours->transparent) {
        css["background"] = "transparent";
    }
    style(css.dump());
}

void WebControlWindow::fillRect(const Rect&, Colour colour) {
    style(nlohmann::json{{"background", cssColour(colour)}}.dump());
}

}  // namespace lumo
