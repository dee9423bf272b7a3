// What starts dialogs: a host creates a dialog window from its template,
// binds the window logic to it and runs it modally.
#pragma once

#include "platform/dialog_surface.h"

namespace lumo {

struct DialogTemplate;

// The logic behind one dialog, driven by its host.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // The host's surface for this dialog, before OnInitDialog.
    virtual void attach(DialogSurface& surface) = 0;
    virtual bool OnInitDialog() = 0;
    virtual MessageResult dispatch(const Message& message) = 0;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Makes the platform's common control classes available.
    virtual void initCommonControls() = 0;

    // Creates the dialog, runs it until it ends, and answers its result.
    virtual int runModal(const DialogTemplate& dialog, DialogWindow& window) = 0;
};

}  // namespace lumo
