// A static text control in the Qt host. It is a plain label until the
// window's logic takes it over (the About box's link): then its pointer
// moves, clicks, timers and painting go through the logic as the control's
// own messages, and it offers the logic its window (ControlWindow).
#pragma once

#include <QLabel>

#include <map>

#include "platform/control_window.h"
#include "platform/dialog_surface.h"

class QPainter;

namespace lumo {

class QtDialog;
class QtGraphics;

class StaticControl final : public QLabel, public ControlWindow {
public:
    StaticControl(QtDialog& dialog, QtGraphics& graphics, int id, std::uint32_t style);

    std::uint32_t style() const override { return m_style; }
    void setStyle(std::uint32_t style) override;
    std::string text() const override { return QLabel::text().toStdString(); }
    void setText(std::string_view text) override;
    std::optional<FontDescription> font() const override;
    void setFont(FontHandle font, bool redraw) override;
    Size measureText(std::string_view text, FontHandle font) const override;
    Rect windowRect() const override;
    Rect clientRectInParent() const override { return windowRect(); }
    Rect clientRect() const override { return {0, 0, width(), height()}; }
    void move(const Rect& in_parent) override;
    std::uint32_t messagePos() const override;
    Point screenToClient(Point screen) const override;
    void setCursor(CursorHandle cursor) override;
    bool createTooltip() override { return true; }
    void addTool(unsigned tool, std::string_view text, const Rect& area) override;
    void updateToolText(unsigned tool, std::string_view text) override;
    void setTimer(unsigned id, unsigned period_ms) override;
    void killTimer(unsigned id) override;
    void invalidate(bool) override { update(); }
    void fillRect(const Rect& rect, Colour colour) override;
    void disableTheme() override {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void send(MessageKind kind, int code = 0);

    QtDialog& m_dialog;
    QtGraphics& m_graphics;
    int m_id;
    std::uint32_t m_style;
    std::map<unsigned, int> m_timers;  // the logic's id to Qt's
    QPainter* m_painter = nullptr;     // while painting
};

}  // namespace lumo
