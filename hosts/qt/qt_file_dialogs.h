// The file dialogs of the Qt host: QFileDialog, with the platform's own
// dialog where the desktop has one, asking before a file is replaced.
#pragma once

#include "platform/file_dialogs.h"

class QFileDialog;
class QWidget;

namespace lumo {

// The dialog set up as the question asks: title, filter, the suffix added to
// a name typed without one and, for saving, the name offered.
void prepareFileDialog(QFileDialog& dialog, const FileQuestion& question, bool to_save);

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<ChosenFile> askFileToSave(DialogSurface& owner,
                                            const FileQuestion& question) override;
    std::optional<std::string> askFileToOpen(DialogSurface& owner,
                                             const FileQuestion& question) override;
};

}  // namespace lumo
