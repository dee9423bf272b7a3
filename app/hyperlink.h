// CHyperLink: a static text control that behaves like a web link. Drawn in
// the link colour, underlined and in the hover colour while the pointer is
// over it, with a hand cursor and a tooltip holding its URL; a click opens
// the URL, after which it is drawn in the visited colour.
#pragma once

#include <cstdint>
#include <string>

#include "platform/control_window.h"
#include "platform/dialog_surface.h"
#include "platform/graphics.h"
#include "platform/url_opener.h"

namespace lumo {

class CHyperLink {
public:
    CHyperLink(Graphics& graphics, UrlOpener& opener);
    // Releases the fonts, the cursor copy and the brush.
    ~CHyperLink();
    CHyperLink(const CHyperLink&) = delete;
    CHyperLink& operator=(const CHyperLink&) = delete;

    // Takes the control's window over; runs PreSubclassWindow.
    void SubclassWindow(ControlWindow& window);
    // Stops the hover timer; the window is gone afterwards.
    void DestroyWindow();
    bool hasWindow() const { return m_window != nullptr; }

    void setUrl(std::string url);
    // The owner invalidates the control afterwards.
    void setBackgroundColour(Colour colour) { m_background_colour = colour; }
    void sizeToText();

    // The control's messages.
    ControlColours OnCtlColor();
    MessageResult OnSetCursor();
    MessageResult OnMouseMove();
    MessageResult OnTimer();
    MessageResult OnClicked();
    MessageResult OnEraseBkgnd();

    // Fields, in order.
    Colour m_link_colour = rgb(0, 0, 238);
    Colour m_visited_colour = rgb(85, 26, 139);
    Colour m_hover_colour = rgb(255, 0, 0);
    Colour m_background_colour = rgb(48, 49, 52);
    bool m_hovering = false;
    bool m_visited = false;
    std::string m_url;
    FontHandle m_underlined_font = FontHandle::None;
    FontHandle m_normal_font = FontHandle::None;
    CursorHandle m_link_cursor = CursorHandle::None;
    bool m_tooltip = false;
    unsigned m_hover_timer_id = 100;

    static constexpr unsigned kHoverPeriodMs = 100;
    static constexpr unsigned kTool = 1;

private:
    void PreSubclassWindow();
    FontDescription baseFont() const;
    void redrawWith(FontHandle font);

    Graphics& m_graphics;
    UrlOpener& m_opener;
    ControlWindow* m_window = nullptr;
    BrushHandle m_brush = BrushHandle::None;
    Colour m_brush_colour = 0;
};

// The pointer position packed as GetMessagePos packs it.
Point unpackMessagePos(std::uint32_t packed);

}  // namespace lumo
