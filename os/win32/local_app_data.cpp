#include "os/win32/local_app_data.h"

#include <windows.h>

// After windows.h, which it needs.
#include <shlobj.h>

namespace lumo {

// SHGetFolderPathW asks the shell for the same known folder as
// SHGetKnownFolderPath without the COM allocator, so the program needs no
// DLL beyond shell32.
std::wstring localAppData() {
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) {
        return folder;
    }
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

}  // namespace lumo
