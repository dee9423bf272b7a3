// The platform's own dialogs that ask a person for a file to save to or to
// open: the dialog's title, its filter and, for saving, the name it offers
// and the question before a file that exists is replaced.
#pragma once

#include <optional>
#include <string>

#include "platform/dialog_surface.h"

namespace lumo {

struct FileQuestion {
    std::string title;           // "Save settings"
    std::string filter;          // as the dialog lists it: "Settings backup (*.json)"
    std::string pattern;         // the names it shows: "*.json"
    std::string extension;       // added to a name typed without one: "json"
    std::string suggested_name;  // saving: the name offered at first
};

// The file a person chose to save to. `replaces`: a file of that name was
// there as the dialog closed, and the person said yes to the dialog's own
// question whether to replace it.
struct ChosenFile {
    std::string path;  // UTF-8
    bool replaces = false;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Each runs the platform's dialog modally, owned by `owner` (whose
    // timers and device changes arrive meanwhile, as in a message box);
    // nothing when the person cancelled it.
    virtual std::optional<ChosenFile> askFileToSave(DialogSurface& owner,
                                                    const FileQuestion& question) = 0;
    virtual std::optional<std::string> askFileToOpen(DialogSurface& owner,
                                                     const FileQuestion& question) = 0;
};

}  // namespace lumo
