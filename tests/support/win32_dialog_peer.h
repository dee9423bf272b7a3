// The Win32 dialog made without a loop of its own (CreateDialogIndirectParamW),
// so that tests drive its real window with window messages between their
// checks.
#pragma once

#include <windows.h>

#include "hosts/win32/win32_dialog.h"

// In the dialog's own namespace: the dialog names it a friend.
namespace lumo {

class Win32DialogPeer {
public:
    // The dialog's window; null when it could not be made.
    static HWND createModeless(Win32Dialog& dialog, HWND owner) {
        return CreateDialogIndirectParamW(
            GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.m_bytes.data()),
            owner, &Win32Dialog::procedure, reinterpret_cast<LPARAM>(&dialog));
    }
};

}  // namespace lumo
