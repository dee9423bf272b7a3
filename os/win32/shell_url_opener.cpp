/*
 * Hands URLs and command lines to the Windows shell and passes the system's own result numbers
 * back unchanged. Text arrives as UTF-8 and is converted for the call at hand.
 */
#include "os/win32/shell_url_opener.h"

#include <windows.h>

#include <shellapi.h>

#include "os/win32/wide_text.h"

namespace lumo {

std::intptr_t ShellUrlOpener::shellOpen(std::string_view url) {
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", toWide(url).c_str(), nullptr, nullptr, SW_SHOW);
    // The HINSTANCE is really a number: above 32 means success, otherwise it is an error code.
    return reinterpret_cast<std::intptr_t>(result);
}

std::optional<std::string> ShellUrlOpener::classesRootValue(std::string_view key_name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, toWide(key_name).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // At most 260 characters; a longer value does not fit and is not read.
    wchar_t value[MAX_PATH + 1] = {};
    LONG size = sizeof value - sizeof(wchar_t);
    // With no subkey this reads the key's unnamed default value; size counts bytes, here 522 - 2 =
    // 520.
    const LONG status = RegQueryValueW(key, nullptr, value, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return fromWide(value);
}

std::intptr_t ShellUrlOpener::runCommandLine(std::string_view command_line) {
    // WinExec takes the thread's ANSI code page.
    const std::wstring wide = toWide(command_line);
    const int length =
        WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The length includes the terminator: "abc" gives 4. A failed conversion gives 0, and the
    // string then holds one NUL, an empty command.
    std::string ansi(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, wide.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    return static_cast<std::intptr_t>(WinExec(ansi.c_str(), SW_SHOW));
}

}  // namespace lumo
