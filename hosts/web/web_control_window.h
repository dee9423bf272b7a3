// A static text of a page dialog taken over by the logic (the About box's
// link): its style, font, rectangle, cursor, tooltip and timers carried out
// on its element; its colours asked of the logic whenever it is redrawn.
#pragma once

#include "app/dialog_templates.h"
#include "platform/control_window.h"

namespace lumo {

class WebDialog;

class WebControlWindow final : public ControlWindow {
public:
    WebControlWindow(WebDialog& dialog, const ControlTemplate& control);

    std::uint32_t style() const override { return m_style; }
    void setStyle(std::uint32_t style) override { m_style = style; }
    std::string text() const override;
    void setText(std::string_view text) override;
    std::optional<FontDescription> font() const override { return m_font; }
    void setFont(FontHandle font, bool redraw) override;
    Size measureText(std::string_view text, FontHandle font) const override;
    Rect windowRect() const override { return m_rect; }
    Rect clientRectInParent() const override { return m_rect; }
    Rect clientRect() const override { return {0, 0, m_rect.width(), m_rect.height()}; }
    void move(const Rect& in_parent) override;
    std::uint32_t messagePos() const override;
    Point screenToClient(Point screen) const override;
    void setCursor(CursorHandle cursor) override;
    bool createTooltip() override { return true; }
    void addTool(unsigned tool, std::string_view text, const Rect& area) override;
    void updateToolText(unsigned tool, std::string_view text) override;
    void setTimer(unsigned id, unsigned period_ms) override;
    void killTimer(unsigned id) override;
    void invalidate(bool erase) override;
    void fillRect(const Rect& rect, Colour colour) override;
    void disableTheme() override {}

private:
    static constexpr int kSmallestPixels = 8;

    void style(const std::string& css_json);
    std::string fittedFont(const FontDescription& font) const;

    WebDialog& m_dialog;
    int m_id;
    std::uint32_t m_style;
    std::optional<FontDescription> m_font;
    Rect m_rect;
};

}  // namespace lumo
