/*
 * Readies the common controls before the modal main window, whose template holds an up-down and a
 * progress bar.
 */
#include "app/application.h"

#include "app/dialog_templates.h"

namespace lumo {

bool CRedivozodeApp::InitInstance(const WindowServices& services) {
    services.host.initCommonControls();
    ROviderevidIri window(services);
    services.host.runModal(mainDialogTemplate(), window, nullptr);
    return false;
}

}  // namespace lumo
