// A static control taken over by the window's logic (the About box's link):
// subclassed, so that its cursor, mouse moves, timers and background erasing
// become the logic's messages, with the USER and GDI calls on its window.
#pragma once

#include <windows.h>

#include "platform/control_window.h"

namespace lumo {

class Win32Dialog;

class Win32ControlWindow final : public ControlWindow {
public:
    Win32ControlWindow(Win32Dialog& dialog, HWND control);
    ~Win32ControlWindow() override;
    Win32ControlWindow(const Win32ControlWindow&) = delete;
    Win32ControlWindow& operator=(const Win32ControlWindow&) = delete;

    std::uint32_t style() const override;
    void setStyle(std::uint32_t style) override;
    std::string text() const override;
    void setText(std::string_view text) override;
    std::optional<FontDescription> font() const override;
    void setFont(FontHandle font, bool redraw) override;
    Size measureText(std::string_view text, FontHandle font) const override;
    Rect windowRect() const override;
    Rect clientRectInParent() const override;
    Rect clientRect() const override;
    void move(const Rect& in_parent) override;
    std::uint32_t messagePos() const override { return GetMessagePos(); }
    Point screenToClient(Point screen) const override;
    void setCursor(CursorHandle cursor) override;
    bool createTooltip() override;
    void addTool(unsigned tool, std::string_view text, const Rect& area) override;
    void updateToolText(unsigned tool, std::string_view text) override;
    void setTimer(unsigned id, unsigned period_ms) override;
    void killTimer(unsigned id) override;
    void invalidate(bool erase) override;
    void fillRect(const Rect& rect, Colour colour) override;
    void disableTheme() override;

private:
    static LRESULT CALLBACK subclass(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                     DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);

    Win32Dialog& m_dialog;
    HWND m_hwnd;
    int m_id;
    HWND m_tooltip = nullptr;
    HDC m_erasing = nullptr;  // while its background is erased
};

}  // namespace lumo
