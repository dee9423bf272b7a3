// Runs the dialogs of the tool as Qt dialogs: the main window with the
// device-change source feeding it, and the About box above its owner.
#pragma once

#include <functional>

#include "platform/device_changes.h"
#include "platform/dialog_host.h"

namespace lumo {

class QtDialog;
class QtGraphics;

class QtDialogHost final : public DialogHost {
public:
    explicit QtDialogHost(QtGraphics& graphics, DeviceChangeSource* device_changes = nullptr)
        : m_graphics(graphics), m_device_changes(device_changes) {}

    // Qt's widgets need no registration.
    void initCommonControls() override {}
    int runModal(const DialogTemplate& dialog, DialogWindow& window, DialogSurface* owner) override;

    // Called once each dialog is shown, inside its modal loop: tests drive
    // the dialogs from here.
    std::function<void(QtDialog&)> on_open;

private:
    void watchDeviceChanges(QtDialog& dialog);

    QtGraphics& m_graphics;
    DeviceChangeSource* m_device_changes;
};

}  // namespace lumo
