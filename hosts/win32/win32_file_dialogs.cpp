#include "hosts/win32/win32_file_dialogs.h"

#include "hosts/win32/win32_dialog.h"
#include "os/win32/wide_text.h"

namespace lumo {
namespace {

// Room for a long path, as the dialogs give one with OFN_EXPLORER.
constexpr std::size_t kPathRoom = 32768;

// The working folder as it was before a dialog ran, put back after it: the
// window finds and reads the update files there by their relative names.
class KeptWorkingFolder {
public:
    KeptWorkingFolder() {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        m_folder.resize(length);
        m_folder.resize(GetCurrentDirectoryW(length, m_folder.data()));
    }
    ~KeptWorkingFolder() {
        if (!m_folder.empty()) {
            SetCurrentDirectoryW(m_folder.c_str());
        }
    }
    KeptWorkingFolder(const KeptWorkingFolder&) = delete;
    KeptWorkingFolder& operator=(const KeptWorkingFolder&) = delete;

private:
    std::wstring m_folder;
};

HWND ownerWindow(DialogSurface& owner) {
    const auto* dialog = dynamic_cast<Win32Dialog*>(&owner);
    return dialog != nullptr ? dialog->hwnd() : nullptr;
}

}  // namespace

FileDialogParameters::FileDialogParameters(HWND owner, const FileQuestion& question, bool to_save)
    : title(toWide(question.title)),
      filter(toWide(question.filter) + L'\0' + toWide(question.pattern) + L'\0' + L'\0'),
      extension(toWide(question.extension)),
      file(kPathRoom, L'\0') {
    const std::wstring offered = toWide(question.suggested_name);
    std::copy_n(offered.begin(), std::min(offered.size(), kPathRoom - 1), file.begin());
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   (to_save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
}

std::string FileDialogParameters::chosenPath() const {
    return fromWide(file.data());
}

std::optional<ChosenFile> Win32FileDialogs::askFileToSave(DialogSurface& owner,
                                                          const FileQuestion& question) {
    FileDialogParameters parameters(ownerWindow(owner), question, true);
    const KeptWorkingFolder kept;
    if (!GetSaveFileNameW(&parameters.dialog)) {
        return std::nullopt;  // cancelled, or the dialog could not open
    }
    // The dialog asked before it took a name that is there.
    const bool there = GetFileAttributesW(parameters.file.data()) != INVALID_FILE_ATTRIBUTES;
    return ChosenFile{parameters.chosenPath(), there};
}

std::optional<std::string> Win32FileDialogs::askFileToOpen(DialogSurface& owner,
                                                           const FileQuestion& question) {
    FileDialogParameters parameters(ownerWindow(owner), question, false);
    const KeptWorkingFolder kept;
    if (!GetOpenFileNameW(&parameters.dialog)) {
        return std::nullopt;
    }
    return parameters.chosenPath();
}

}  // namespace lumo
