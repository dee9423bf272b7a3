/*
 * Registers the common control classes and runs a dialog as a modal box, owned by another dialog's
 * window where there is one.
 */
#include "hosts/win32/win32_dialog_host.h"

#include <windows.h>

#include <commctrl.h>

#include "hosts/win32/win32_dialog.h"

namespace lumo {

void Win32DialogHost::initCommonControls() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&classes);
}

int Win32DialogHost::runModal(const DialogTemplate& dialog, DialogWindow& window,
                              DialogSurface* owner) {
    // Null for no owner or for another kind of surface; the box then has no owner window.
    auto* owner_dialog = dynamic_cast<Win32Dialog*>(owner);
    Win32Dialog box(dialog, window);
    return box.runModal(owner_dialog != nullptr ? owner_dialog->hwnd() : nullptr);
}

}  // namespace lumo
