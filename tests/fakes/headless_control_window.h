// One control's window in the headless dialog: style, text, font, its place
// in the dialog with a one-pixel border, a tooltip, a cursor, and paint
// requests, all recorded. Texts measure 6 pixels a character and 13 high.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/control_window.h"

namespace lumo::test {

// Stands in for a control's window by storing what is written to it and logging font, paint and
// fill requests in the order they come. Geometry is computed from one rectangle in the dialog's
// coordinates plus the dialog's origin on the screen. A test places the pointer with pointerAt,
// which packs a screen position that code under test can read through messagePos and convert with
// screenToClient. Timers are not kept here but passed to the hook given at construction.
class HeadlessControlWindow final : public ControlWindow {
public:
    using TimerHook = std::function<void(unsigned id, unsigned period_ms, bool running)>;

    // The text is held by reference, so the string must outlive this window; a write through
    // either side shows on the other.
    HeadlessControlWindow(std::string& text, Rect in_parent, TimerHook timers)
        : m_text(text), m_rect(in_parent), m_timers(std::move(timers)) {}

    std::uint32_t style() const override { return m_style; }
    void setStyle(std::uint32_t style) override { m_style = style; }
    std::string text() const override { return m_text; }
    void setText(std::string_view text) override { m_text = std::string(text); }
    std::optional<FontDescription> font() const override { return own_font; }
    void setFont(FontHandle font, bool) override { fonts_set.push_back(font); }
    Size measureText(std::string_view text, FontHandle font) const override {
        fonts_measured.push_back(font);
        return {6 * static_cast<int>(text.size()), 13};
    }
    Rect windowRect() const override { return m_rect; }
    // With a window rectangle of 10, 20, 110, 60 this gives 11, 21, 109, 59, and clientRect gives
    // 0, 0, 98, 38.
    Rect clientRectInParent() const override {
        return {m_rect.left + kBorder, m_rect.top + kBorder, m_rect.right - kBorder,
                m_rect.bottom - kBorder};
    }
    Rect clientRect() const override {
        return {0, 0, m_rect.width() - 2 * kBorder, m_rect.height() - 2 * kBorder};
    }
    void move(const Rect& in_parent) override { m_rect = in_parent; }
    std::uint32_t messagePos() const override { return message_pos; }
    Point screenToClient(Point screen) const override {
        return {screen.x - screen_origin.x - m_rect.left - kBorder,
                screen.y - screen_origin.y - m_rect.top - kBorder};
    }
    void setCursor(CursorHandle cursor) override { cursor_set = cursor; }
    bool createTooltip() override {
        ++tooltips_created;
        return tooltip_possible;
    }
    void addTool(unsigned tool, std::string_view text, const Rect& area) override {
        tools[tool] = {std::string(text), area};
    }
    void updateToolText(unsigned tool, std::string_view text) override {
        tools[tool].first = std::string(text);
    }
    void setTimer(unsigned id, unsigned period_ms) override { m_timers(id, period_ms, true); }
    void killTimer(unsigned id) override { m_timers(id, 0, false); }
    void invalidate(bool erase) override { invalidations.push_back(erase); }
    void fillRect(const Rect& rect, Colour colour) override { fills.emplace_back(rect, colour); }
    void disableTheme() override { themed = false; }

    static constexpr int kBorder = 1;

    // The pointer, as a user moves it: in the dialog's client coordinates.
    void pointerAt(Point in_dialog) {
        const int x = in_dialog.x + screen_origin.x;
        const int y = in_dialog.y + screen_origin.y;
        // Packs x in the low 16 bits and y in the high 16. A point at 30, 40 with the origin at
        // 100, 100 becomes 140 << 16 | 130. The casts to 16 bits keep the sign bits of a negative
        // x out of the y half.
        message_pos = static_cast<std::uint16_t>(x) |
                      static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16;
    }

    std::optional<FontDescription> own_font;
    Point screen_origin{100, 100};  // the dialog's client area on the screen
    std::uint32_t message_pos = 0;
    bool tooltip_possible = true;
    bool themed = true;
    int tooltips_created = 0;
    CursorHandle cursor_set = CursorHandle::None;
    std::vector<FontHandle> fonts_set;
    // Mutable because measureText is const yet has to record the font it was asked about.
    mutable std::vector<FontHandle> fonts_measured;
    std::map<unsigned, std::pair<std::string, Rect>> tools;
    std::vector<bool> invalidations;
    std::vector<std::pair<Rect, Colour>> fills;

private:
    std::uint32_t m_style = 0;
    std::string& m_text;
    Rect m_rect;
    TimerHook m_timers;
};

}  // namespace lumo::test
