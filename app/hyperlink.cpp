/*
 * Turns a static control into a clickable link by answering its window messages. Attaching creates
 * two fonts from one description, sizes the control to its text and adds a tooltip; the message
 * handlers then work on that state. The first mouse move switches to the underlined font and
 * starts a timer, which polls the pointer until it leaves and then restores the normal font. The
 * hover and visited flags set by these handlers decide the text colour at the next repaint.
 */
#include "app/hyperlink.h"

#include "app/open_url.h"

namespace lumo {

using namespace static_style;

CHyperLink::CHyperLink(Graphics& graphics, UrlOpener& opener)
    : m_graphics(graphics), m_opener(opener) {}

CHyperLink::~CHyperLink() {
    // Fonts, cursor and brush are created only on attachment or painting, so an object that never
    // got that far still holds None here.
    if (m_underlined_font != FontHandle::None) {
        m_graphics.deleteFont(m_underlined_font);
    }
    if (m_normal_font != FontHandle::None) {
        m_graphics.deleteFont(m_normal_font);
    }
    if (m_link_cursor != CursorHandle::None) {
        m_graphics.destroyCursor(m_link_cursor);
    }
    if (m_brush != BrushHandle::None) {
        m_graphics.deleteBrush(m_brush);
    }
}

void CHyperLink::SubclassWindow(ControlWindow& window) {
    m_window = &window;
    PreSubclassWindow();
}

void CHyperLink::DestroyWindow() {
    // The timer belongs to the window, so it must be stopped before the pointer is cleared.
    if (m_window != nullptr) {
        m_window->killTimer(m_hover_timer_id);
    }
    m_window = nullptr;
}

FontDescription CHyperLink::baseFont() const {
    if (auto own = m_window->font()) {
        return *own;
    }
    if (auto gui = m_graphics.stockFont(StockFont::DefaultGui)) {
        return *gui;
    }
    return m_graphics.stockFont(StockFont::AnsiVariable).value_or(FontDescription{});
}

void CHyperLink::PreSubclassWindow() {
    ControlWindow& w = *m_window;
    // A static control without the notify style reports no clicks to its parent.
    w.setStyle(w.style() | kNotify);
    // URL and caption stand in for each other: an empty URL takes the caption first, then an empty
    // caption takes the URL.
    if (m_url.empty()) {
        m_url = w.text();
    }
    if (w.text().empty()) {
        w.setText(m_url);
    }
    FontDescription font = baseFont();
    m_normal_font = m_graphics.createFont(font);
    font.underline = true;
    m_underlined_font = m_graphics.createFont(font);
    // Needs the underlined font created just above, since the text is measured with it.
    sizeToText();
    if (m_link_cursor == CursorHandle::None) {
        m_link_cursor = m_graphics.loadLinkCursor();
    }
    m_tooltip = w.createTooltip();
    if (m_tooltip) {
        w.addTool(kTool, m_url, w.clientRect());
    }
}

void CHyperLink::setUrl(std::string url) {
    m_url = std::move(url);
    if (m_window == nullptr) {
        return;
    }
    sizeToText();
    if (m_tooltip) {
        m_window->updateToolText(kTool, m_url);
    }
}

void CHyperLink::sizeToText() {
    if (m_window == nullptr) {
        return;
    }
    Rect r = m_window->windowRect();
    const Rect client = m_window->clientRectInParent();
    const Size text = m_window->measureText(m_window->text(), m_underlined_font);
    // Adds the frame to the text: a window 104 wide with a client area of 100 and text of 60 gives
    // 64.
    const int width = text.width + (r.width() - client.width());
    const int height = text.height + (r.height() - client.height());
    const std::uint32_t style = m_window->style();

    if ((style & kCenterImage) != 0) {
        const int d = (r.height() - height) / 2;
        r.top += d;
        r.bottom -= d;
    } else {
        r.bottom = r.top + height;
    }
    // Shrinks around the edge or centre the text is aligned to, so it doesn't shift. Centred, 200
    // wide with 120 needed: d is 40, leaving 40 to 160.
    if ((style & kCenter) != 0) {
        const int d = (r.width() - width) / 2;
        r.left += d;
        r.right -= d;
    } else if ((style & kRight) != 0) {
        r.left = r.right - width;
    } else {
        r.right = r.left + width;
    }
    m_window->move(r);
}

ControlColours CHyperLink::OnCtlColor() {
    // Hovering outranks visited.
    const Colour text = m_hovering ? m_hover_colour : m_visited ? m_visited_colour : m_link_colour;
    // One brush while the background colour stays the same.
    if (m_brush == BrushHandle::None || m_brush_colour != m_background_colour) {
        if (m_brush != BrushHandle::None) {
            m_graphics.deleteBrush(m_brush);
        }
        m_brush = m_graphics.createSolidBrush(m_background_colour);
        m_brush_colour = m_background_colour;
    }
    return {text, true, m_brush};
}

MessageResult CHyperLink::OnEraseBkgnd() {
    if (m_window != nullptr) {
        m_window->fillRect(m_window->clientRect(),
                           m_graphics.systemColour(SystemColour::ButtonFace));
    }
    return {true, 1};
}

MessageResult CHyperLink::OnSetCursor() {
    if (m_link_cursor == CursorHandle::None || m_window == nullptr) {
        return {};
    }
    m_window->setCursor(m_link_cursor);
    return {true, 1};
}

void CHyperLink::redrawWith(FontHandle font) {
    m_window->setFont(font, true);
    m_window->invalidate(true);
}

MessageResult CHyperLink::OnMouseMove() {
    if (!m_hovering && m_window != nullptr) {
        m_hovering = true;
        redrawWith(m_underlined_font);
        m_window->setTimer(m_hover_timer_id, kHoverPeriodMs);
    }
    return {};
}

Point unpackMessagePos(std::uint32_t packed) {
    // Each half is signed, as screens left of or above the primary have negative coordinates:
    // 0x0010FFF6 gives x -10, y 16.
    return {static_cast<std::int16_t>(packed & 0xFFFFu),
            static_cast<std::int16_t>((packed >> 16) & 0xFFFFu)};
}

MessageResult CHyperLink::OnTimer() {
    if (m_window == nullptr) {
        return {};
    }
    const Point at = m_window->screenToClient(unpackMessagePos(m_window->messagePos()));
    if (!m_window->clientRect().contains(at)) {
        m_hovering = false;
        m_window->killTimer(m_hover_timer_id);
        redrawWith(m_normal_font);
    }
    return {};
}

MessageResult CHyperLink::OnClicked() {
    // The font and the hover timer stay: the pointer is still over the link.
    m_hovering = false;
    // Results up to 32 are error codes, following the ShellExecute convention.
    if (openUrl(m_opener, m_url) > 32) {
        m_visited = true;
        if (m_window != nullptr) {
            m_window->invalidate(true);
        }
    } else {
        m_visited = false;
        m_graphics.warningBeep();
    }
    return {true, 0};
}

}  // namespace lumo
