/*
 * Runs the About box on the surface that attach() hands over, which must happen before
 * OnInitDialog(). OnInitDialog() binds the link control to m_link, gives the title its own font
 * and passes the link its address and background. From then on dispatch() sorts the messages: the
 * link's own go through linkMessage() to m_link, and OK, cancel or closing ends the dialog.
 */
#include "app/about_dialog.h"

#include "app/control_ids.h"
#include "app/resources.h"

namespace lumo {

using namespace about_ids;

// Takes ownership of the new handle and releases the one held before. The destructor passes None,
// which only releases.
void OwnedFont::reset(FontHandle font) {
    if (m_font != FontHandle::None) {
        m_graphics.deleteFont(m_font);
    }
    m_font = font;
}

void CAboutDlg::DoDataExchange() {
    if (ControlWindow* link = m_surface->controlWindow(kLink)) {
        m_link.SubclassWindow(*link);
    }
}

bool CAboutDlg::OnInitDialog() {
    DoDataExchange();
    ControlWindow* title = m_surface->controlWindow(kTitle);
    if (auto font = m_surface->dialogFont(); font && title != nullptr) {
        font->height = kTitleFontHeight;
        // The control uses the handle without owning it, so m_title_font keeps the font until the
        // dialog object goes.
        m_title_font.reset(m_graphics.createFont(*font));
        title->setFont(m_title_font.get(), true);
    }
    const Colour background = m_surface->backgroundColour();
    if (ControlWindow* link = m_surface->controlWindow(kLink)) {
        link->disableTheme();
    }
    m_link.setUrl(kMakerUrl);
    m_link.setBackgroundColour(background);
    // The repaint comes after the address and the background are set, so the link is drawn with
    // both.
    if (ControlWindow* link = m_surface->controlWindow(kLink); link && m_link.hasWindow()) {
        link->invalidate(true);
    }
    return true;  // the focus goes to the first tab stop, OK
}

MessageResult CAboutDlg::linkMessage(const Message& message) {
    switch (message.kind) {
        case MessageKind::SetCursor:
            return m_link.OnSetCursor();
        case MessageKind::MouseMove:
            return m_link.OnMouseMove();
        case MessageKind::Timer:
            return m_link.OnTimer();
        case MessageKind::EraseBackground:
            return m_link.OnEraseBkgnd();
        case MessageKind::Command:
            if (message.code == notification::kClicked) {
                return m_link.OnClicked();
            }
            return {};
        default:
            return {};
    }
}

MessageResult CAboutDlg::dispatch(const Message& message) {
    if (m_surface == nullptr) {
        return {};
    }
    // Tested before the closing commands, so a click on the link never ends the box.
    if (message.control == kLink && message.kind != MessageKind::Notify) {
        return linkMessage(message);
    }
    if (message.kind == MessageKind::Destroy) {
        m_link.DestroyWindow();
        return {};
    }
    const bool ends = message.kind == MessageKind::Close ||
                      (message.kind == MessageKind::Command &&
                       (message.control == kIdOk || message.control == kIdCancel));
    if (ends) {
        // Any end other than OK, such as the close box, reports kIdCancel.
        m_surface->endDialog(message.control == kIdOk ? kIdOk : kIdCancel);
        return {true, 0};
    }
    return {};
}

std::optional<ControlColours> CAboutDlg::controlColours(int control) {
    if (control != kLink) {
        return std::nullopt;
    }
    return m_link.OnCtlColor();
}

}  // namespace lumo
