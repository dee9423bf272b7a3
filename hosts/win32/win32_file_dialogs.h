// The file dialogs of the Win32 host: the common dialogs GetSaveFileNameW and
// GetOpenFileNameW of comdlg32, the first asking before it takes a name
// that is there (OFN_OVERWRITEPROMPT). The working folder, where the update
// files are, stays as it was whatever folder the person looked in.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace lumo {

// The dialog's parameters as the question asks for them; the strings they
// point at live in the object, which is not to be copied.
struct FileDialogParameters {
    FileDialogParameters(HWND owner, const FileQuestion& question, bool to_save);
    FileDialogParameters(const FileDialogParameters&) = delete;
    FileDialogParameters& operator=(const FileDialogParameters&) = delete;

    // The path chosen, once the dialog answered yes.
    std::string chosenPath() const;

    std::wstring title;
    std::wstring filter;  // "Settings backup (*.json)\0*.json\0\0"
    std::wstring extension;
    std::vector<wchar_t> file;  // the name offered, then the one chosen
    OPENFILENAMEW dialog{};
};

class Win32FileDialogs final : public FileDialogs {
public:
    std::optional<ChosenFile> askFileToSave(DialogSurface& owner,
                                            const FileQuestion& question) override;
    std::optional<std::string> askFileToOpen(DialogSurface& owner,
                                             const FileQuestion& question) override;
};

}  // namespace lumo
