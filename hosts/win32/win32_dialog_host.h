// Runs the tool's dialogs as Win32 dialog boxes.
#pragma once

#include "platform/dialog_host.h"

namespace lumo {

class Win32DialogHost final : public DialogHost {
public:
    // InitCommonControlsEx with the Windows 95 classes (up-down, progress
    // bar, tooltips).
    void initCommonControls() override;
    int runModal(const DialogTemplate& dialog, DialogWindow& window, DialogSurface* owner) override;
};

}  // namespace lumo
