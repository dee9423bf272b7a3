// CAboutDlg: the About box (template 100). OK and closing end it.
#pragma once

#include "platform/dialog_host.h"

namespace lumo {

class CAboutDlg final : public DialogWindow {
public:
    void attach(DialogSurface& surface) override { m_surface = &surface; }
    bool OnInitDialog() override { return true; }
    MessageResult dispatch(const Message& message) override;

private:
    DialogSurface* m_surface = nullptr;
};

}  // namespace lumo
