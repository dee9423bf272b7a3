// One control's own window, for logic that takes a control over as MFC's
// subclassing does (the About box's link): its style, text and font, its
// rectangles, its cursor, tooltip and timers, and painting requests. The
// host delivers the control's own messages to that logic through its dialog
// (DialogWindow::controlColours, MessageKind::SetCursor, MouseMove, EraseBackground, and
// Timer and Command messages that carry the control's id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace lumo {

// Static control styles, with the values Windows gives them.
namespace static_style {
inline constexpr std::uint32_t kCenter = 0x1;          // SS_CENTER
inline constexpr std::uint32_t kRight = 0x2;           // SS_RIGHT
inline constexpr std::uint32_t kNotify = 0x100;        // SS_NOTIFY: clicks are reported
inline constexpr std::uint32_t kCenterImage = 0x200;   // SS_CENTERIMAGE
inline constexpr std::uint32_t kEndEllipsis = 0x4000;  // SS_ENDELLIPSIS: one line, cut with "..."
}  // namespace static_style

class ControlWindow {
public:
    virtual ~ControlWindow() = default;

    virtual std::uint32_t style() const = 0;
    virtual void setStyle(std::uint32_t style) = 0;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;

    // The description of the control's font; none when it has no font of
    // its own.
    virtual std::optional<FontDescription> font() const = 0;
    // Gives the control a font made by Graphics; the caller keeps owning it.
    virtual void setFont(FontHandle font, bool redraw) = 0;
    // Width and height of a text drawn in the given font.
    virtual Size measureText(std::string_view text, FontHandle font) const = 0;

    // Both in the parent's client coordinates.
    virtual Rect windowRect() const = 0;
    virtual Rect clientRectInParent() const = 0;
    // In the control's own client coordinates (left and top are 0).
    virtual Rect clientRect() const = 0;
    // Moves and sizes the control without changing its z-order.
    virtual void move(const Rect& in_parent) = 0;

    // The pointer's screen position when the message being handled was
    // sent, packed as GetMessagePos packs it: x in the low, y in the high
    // 16 bits, each a signed 16-bit value.
    virtual std::uint32_t messagePos() const = 0;
    virtual Point screenToClient(Point screen) const = 0;

    virtual void setCursor(CursorHandle cursor) = 0;
    // The control's tooltip: created once, owned by the control.
    virtual bool createTooltip() = 0;
    virtual void addTool(unsigned tool, std::string_view text, const Rect& area) = 0;
    virtual void updateToolText(unsigned tool, std::string_view text) = 0;

    // The control's own timers, delivered as Timer messages with its id.
    virtual void setTimer(unsigned id, unsigned period_ms) = 0;
    virtual void killTimer(unsigned id) = 0;

    virtual void invalidate(bool erase) = 0;
    // Fills a rectangle of the control while its background is erased.
    virtual void fillRect(const Rect& rect, Colour colour) = 0;
    // Draws the control without the visual styles of a theme.
    virtual void disableTheme() = 0;
};

}  // namespace lumo
