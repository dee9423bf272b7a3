/*
 * Lists serial ports by walking the values of one registry key until the enumeration stops. False,
 * with the list empty, means the key could not be opened or queried; true may still come with no
 * ports.
 */
#include "os/win32/registry_port_list.h"

#include <windows.h>

#include "os/win32/wide_text.h"

namespace lumo {

bool RegistryPortList::read(std::vector<PortEntry>& ports) {
    ports.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return false;
    }
    for (DWORD index = 0;; ++index) {
        // Fresh buffers each time: 255 characters of name, 255 bytes of data.
        wchar_t name[256] = {};
        wchar_t data[128] = {};
        // RegEnumValueW overwrites both sizes with what it stored, so they are set anew before the
        // next value.
        DWORD name_length = 255;
        DWORD data_size = 255;
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &name_length, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &data_size) != ERROR_SUCCESS) {
            break;  // no more values, or an error: what was read stands
        }
        // Registry text may come unterminated; 255 bytes end inside data[127], so this ends it.
        data[127] = L'\0';
        ports.push_back({fromWide(data), fromWide(name)});
    }
    RegCloseKey(key);
    return true;
}

}  // namespace lumo
