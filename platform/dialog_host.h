// What starts dialogs: a host creates a dialog window from its template,
// binds the window logic to it and runs it modally.
#pragma once

#include <optional>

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
    // The colours of a static control about to be drawn; none leaves the
    // platform's own colours.
    virtual std::optional<ControlColours> controlColours(int /*control*/) { return std::nullopt; }
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Makes the platform's common control classes available.
    virtual void initCommonControls() = 0;

    // Creates the dialog, runs it until it ends, and answers its result; -1
    // when the dialog could not be created. With an owner, the dialog stays
    // above it and the owner takes no clicks or keys meanwhile, but the
    // nested loop delivers the owner's timers and device changes to the
    // owner, as Windows and Qt do: the owner's logic must stay consistent
    // when they arrive while it waits here.
    virtual int runModal(const DialogTemplate& dialog, DialogWindow& window,
                         DialogSurface* owner) = 0;
};

}  // namespace lumo
