// CAboutDlg: the About box (template 100): the product's name and version,
// its logo, the support and copyright lines, and the link to the maker's web
// site. OK and closing end it.
#pragma once

#include "app/hyperlink.h"
#include "platform/dialog_host.h"

namespace lumo {

// A font the owner releases when it goes.
class OwnedFont {
public:
    explicit OwnedFont(Graphics& graphics) : m_graphics(graphics) {}
    ~OwnedFont() { reset(FontHandle::None); }
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;

    void reset(FontHandle font);
    FontHandle get() const { return m_font; }

private:
    Graphics& m_graphics;
    FontHandle m_font = FontHandle::None;
};

class CAboutDlg final : public DialogWindow {
public:
    static constexpr int kTitleFontHeight = 22;

    CAboutDlg(Graphics& graphics, UrlOpener& opener)
        : m_title_font(graphics), m_link(graphics, opener), m_graphics(graphics) {}

    void attach(DialogSurface& surface) override { m_surface = &surface; }
    bool OnInitDialog() override;
    MessageResult dispatch(const Message& message) override;
    std::optional<ControlColours> controlColours(int control) override;

    // Members, in order: released in reverse, the link before the title font.
    OwnedFont m_title_font;
    CHyperLink m_link;

private:
    void DoDataExchange();
    MessageResult linkMessage(const Message& message);

    Graphics& m_graphics;
    DialogSurface* m_surface = nullptr;
};

}  // namespace lumo
